// A ".dsk" sector dump imported into a drive of the Horizon RAMdisk by the Ramdisk page,
// with its questions answered as the input says: the drive table of ten drives of
// several sizes in the card, the file into the row chosen, and the card's pages after
// the drive unchanged.  The first byte: the row (low four bits) and the answers.
#include "fuzz/FuzzMachine.h"
#include "kelvo/devicepages/RamdiskPageModel.h"
#include "kelvo/target/RamdiskCard.h"

#include <algorithm>
#include <fstream>

namespace {

fuzz::Machine& M() {
    static fuzz::Machine machine("dsk");
    return machine;
}

struct Drive {
    int start, sectors;
};
// Small drives, so that an input is a few pages: one of them of an odd size, one empty.
const Drive kDrives[] = {{0x10, 16}, {0x14, 41}, {0x20, 8}, {0x30, 0}, {0x31, 1}, {0x40, 360}};

// The table and sector 0 of each drive, as ROS keeps them.
void SetDrives(CCard& card) {
    std::uint8_t* dsr = card.m_images[0].Bytes();
    std::fill_n(dsr + 0x200, 40, 0);
    int i = 0;
    for (const Drive& d : kDrives) {
        const int word = d.start * 2 + 1;
        std::uint8_t* e = dsr + 0x200 + 4 * i;
        e[0] = static_cast<std::uint8_t>(word >> 8);
        e[1] = static_cast<std::uint8_t>(word);
        e[2] = static_cast<std::uint8_t>(d.sectors >> 8);
        e[3] = static_cast<std::uint8_t>(d.sectors);
        dsr[0x2F2 + 10 * i] = static_cast<std::uint8_t>('1' + i);
        dsr[0x2F3 + 10 * i] = static_cast<std::uint8_t>(1 + i);
        ++i;
    }
}

}  // namespace

std::vector<fuzz::Bytes> fuzz::Seeds() {
    // Disks as the page exports them: the drive's whole pages.
    fuzz::Machine& m = M();
    CCard& card = *m.sim->m_ramdisk;
    SetDrives(card);
    std::uint8_t* image = card.m_images[1].Bytes();
    for (int row : {0, 1, 2, 4}) {
        std::uint8_t* sector0 = image + 0x800 * kDrives[row].start;
        const std::string name = "DISK" + std::to_string(row) + "     ";
        std::copy_n(name.begin(), 10, sector0);
        sector0[10] = static_cast<std::uint8_t>(kDrives[row].sectors >> 8);
        sector0[11] = static_cast<std::uint8_t>(kDrives[row].sectors);
        sector0[13] = 'D', sector0[14] = 'S', sector0[15] = 'K';
    }
    CRamdiskPageModel page(*m.app);
    page.OnSetActive();
    std::vector<Bytes> seeds;
    for (int row : {0, 1, 2, 4}) {
        const std::filesystem::path out = m.folder / "export.dsk";
        m.Answers({});
        page.Export(row, [&](bool, const std::filesystem::path&) { return out.string(); });
        std::ifstream in(out, std::ios::binary);
        Bytes seed{static_cast<std::uint8_t>(row)};
        seed.insert(seed.end(), std::istreambuf_iterator<char>(in), {});
        seeds.push_back(seed);
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    fuzz::Machine& m = M();
    CCard& card = *m.sim->m_ramdisk;
    SetDrives(card);
    const std::filesystem::path file = m.folder / "import.dsk";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    const int row = (data[0] & 0x0F) % CRamdiskPageModel::kDrives;
    // The pages around the drive (two before, two after) must stay as they were.
    CChip& pages = card.m_images[1];
    const bool drive = row < static_cast<int>(std::size(kDrives));
    const std::size_t from = drive ? 0x800u * static_cast<std::size_t>(kDrives[row].start) : 0;
    const std::size_t to = drive ? from + 0x800u * static_cast<std::size_t>((kDrives[row].sectors + 7) / 8) : 0;
    const std::size_t low = from >= 0x1000 ? from - 0x1000 : 0;
    const std::size_t high = std::min<std::size_t>(pages.m_size, to + 0x1000);
    std::fill(pages.Bytes() + low, pages.Bytes() + high, 0xA5);
    CRamdiskPageModel page(*m.app);
    page.OnSetActive();
    m.Answers({fuzz::AnswerOf(data[0] >> 4), fuzz::AnswerOf(data[0] >> 6), plat::PromptAnswer::Ok});
    page.Import(row, [&](bool, const std::filesystem::path&) { return file.string(); });
    for (std::size_t i = low; i < high; ++i)
        if (i < from || i >= to) fuzz::Check(pages.Bytes()[i] == 0xA5, "an import wrote outside its drive");
    return 0;
}
