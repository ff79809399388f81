// A ".bmp" file read into the Screen window's palette and the VDP's picture; a picture
// taken is written and read back alike.
#include "fuzz/FuzzSupport.h"
#include "kelvo/target/VdpCard.h"
#include "kelvo/windows/screen/ScreenModel.h"

std::vector<fuzz::Bytes> fuzz::Seeds() {
    CVdpCard vdp;
    CScreenModel model;
    std::vector<Bytes> seeds{model.WriteBitmap(vdp)};
    vdp.m_regs[1] |= 0x10;  // text mode: 240 pixels wide
    model.m_palette[4 * 5 + 1] = 0x77;
    seeds.push_back(model.WriteBitmap(vdp));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CVdpCard vdp;
    CScreenModel model;
    if (!model.ReadBitmap(fuzz::Bytes(data, data + size), vdp).empty()) return 0;
    const fuzz::Bytes written = model.WriteBitmap(vdp);
    CVdpCard other;
    CScreenModel back;
    fuzz::Check(back.ReadBitmap(written, other).empty(), "a written bitmap is refused");
    fuzz::Check(back.WriteBitmap(other) == written && back.m_palette == model.m_palette,
                "a bitmap does not read back");
    return 0;
}
