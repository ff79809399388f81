/*
 * Splits the VDP's register bytes and status into the fields of a page and puts edited fields
 * together again. OnSetActive copies the state of the simulated VDP when that is selected, then
 * derives the fields from m_reg, m_statusCopy and m_vdpAddress. The edit handlers go the other
 * way: they merge a field's bits into the copied register and hand the whole byte to
 * ApplyRegisterBits, which writes it and refreshes the page. The copies must be current before a
 * handler runs, because the bits next to the edited ones come from them.
 */
#include "kelvo/devicepages/VdpPageModel.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/VdpCard.h"

namespace {

// VR0 to VR7 of each preset, in the list's order after "- Select -".
constexpr std::uint8_t kPresetValues[6][8] = {
    {0x00, 0xE0, 0xF0, 0x0E, 0xF9, 0x86, 0xF8, 0xF7},  // "Power up"
    {0x00, 0xE0, 0xF0, 0x0C, 0xF8, 0x86, 0xF8, 0xF7},  // "Basic"
    {0x00, 0xE0, 0x00, 0x20, 0x00, 0x06, 0x00, 0xF7},  // "XB"
    {0x00, 0xE0, 0x00, 0x0E, 0x01, 0x06, 0x00, 0xF5},  // "Ed/Assm"
    {0x00, 0xF0, 0x00, 0x0E, 0x01, 0x06, 0x00, 0xF5},  // "TI-Writer"
    {0x00, 0xF0, 0x02, 0x2F, 0x00, 0x18, 0x00, 0x17},  // "p-code card"
};

}  // namespace

const int CVdpPageModel::kRegisterIds[9] = {1437, 1439, 1440, 1441, 1442, 1443, 1444, 1445, 1466};
const int CVdpPageModel::kStatusBoxIds[3] = {1467, 1468, 1469};
const int CVdpPageModel::kVr0BoxIds[2] = {1360, 1438};
const int CVdpPageModel::kVr1BoxIds[8] = {1457, 1458, 1459, 1460, 1461, 1462, 1463, 1464};

const std::vector<std::string>& CVdpPageModel::Presets() {
    static const std::vector<std::string> list = {"- Select -", "Power up",  "Basic",      "XB",
                                                  "Ed/Assm",    "TI-Writer", "p-code card"};
    return list;
}

const std::vector<std::string>& CVdpPageModel::Colours() {
    static const std::vector<std::string> list = {
        "0 Transparent", "1 Black",  "2 M. green",   "3 D. green",   "4 D. blue", "5 L. blue",
        "6 D. red",      "7 Cyan",   "8 M. red",     "9 L. red",     "A D. yellow", "B L. yellow",
        "C D. green",    "D Magenta", "E Gray",      "F White"};
    return list;
}

CVdpPageModel::CVdpPageModel(CDebuggerApp& app) : CCardPageModel(app, app.Simulator().m_vdp) {
    m_imageRows = 1;
    m_cruRows = false;
    // Bit >04 of VR1 has no meaning.
    Enable(kVr1BoxIds[5], false);
}

CVdpCard& CVdpPageModel::Vdp() const { return *Sim().m_vdp; }

void CVdpPageModel::Refresh() {
    OnSetActive();
    UpdateAllDocuments();
}

void CVdpPageModel::OnSetActive() {
    CVdpCard& vdp = Vdp();
    // A rate other than 60 shows as entry 1, which OnType turns back into 50.
    m_type = vdp.m_frameRate != 60 ? 1 : 0;
    Enable(idType, SimulationSelected());
    if (SimulationSelected()) {
        for (int r = 0; r < 8; ++r) m_reg[r] = vdp.m_regs[static_cast<std::size_t>(r)];
        m_statusCopy = vdp.m_status;
        m_vdpAddress = vdp.m_address;
    }
    for (int r = 0; r < 8; ++r) m_regText[r] = Hex(static_cast<std::uint32_t>(m_reg[r] & 0xFF), 2);
    m_regText[8] = Hex(static_cast<std::uint32_t>(m_statusCopy & 0xFF), 2);
    m_address = Hex(static_cast<std::uint32_t>(m_vdpAddress), 4);
    const int vr0 = m_reg[0], vr1 = m_reg[1], vr3 = m_reg[3], vr4 = m_reg[4];
    m_screenImage = m_reg[2] & 0x0F;
    // The register holds the address divided by the table's alignment, here >80: VR5 = >06 gives
    // >0300.
    m_sprites = Hex(static_cast<std::uint32_t>((m_reg[5] & 0x7F) << 7), 4);
    m_spritePats = m_reg[6] & 7;
    m_textColour = (m_reg[7] & 0xF0) >> 4;
    m_screenColour = m_reg[7] & 0x0F;
    // The flags are the top three bits, from >80 down; the low five hold a sprite number and are
    // shown apart in m_fifth.
    for (int i = 0; i < 3; ++i) m_statusBit[i] = (m_statusCopy >> (7 - i)) & 1;
    m_fifth = Hex(static_cast<std::uint32_t>(m_statusCopy & 0x1F), 2);
    m_vr0Bit[0] = vr0 & 0x02;
    m_vr0Bit[1] = vr0 & 0x01;
    for (int i = 0; i < 8; ++i) m_vr1Bit[i] = (vr1 >> (7 - i)) & 1;
    const bool bitmap = vr0 & 0x02;
    for (int id : {idColorMaskLabel, idColorMask, idPatternMaskLabel, idPatternMask}) Show(id, bitmap);
    // In bitmap mode only bit >80 of VR3 places the colour table, at >0000 or >2000; the bits
    // below it form an address mask. VR3 = >FF gives table >2000 and mask >1FFF.
    if (bitmap) {
        m_colorTable = Hex(static_cast<std::uint32_t>((vr3 & 0x80) << 6), 4);
        m_colorMask = Hex(static_cast<std::uint32_t>(((vr3 & 0x7E) << 6) | 0x7F), 4);
        m_charPats = vr4 & 4;
        // With bit >10 of VR1 set the mask comes from VR4 alone: low bits 01 give >0FFF. Otherwise
        // VR3 supplies the middle bits, so a change of VR3 can alter this field too.
        m_patternMask = (vr1 & 0x10) ? Hex(static_cast<std::uint32_t>(((vr4 & 3) << 11) | 0x7FF), 4)
                                     : Hex(static_cast<std::uint32_t>(((((vr4 & 3) << 5) | (vr3 & 0x1E)) << 6) | 0x7F), 4);
    } else {
        // Outside bitmap mode the whole byte is the address: >0E gives >0380.
        m_colorTable = Hex(static_cast<std::uint32_t>((vr3 << 6) & 0xFFFF), 4);
        m_charPats = vr4 & 7;
    }
    CCardPageModel::OnSetActive();
}

int CVdpPageModel::WriteRegister(int r) {
    const int v = GetNumber(m_regText[r], 2);
    if (v == -1) return 0;
    ApplyRegisterBits(v, r);
    return 1;
}

// Writes one byte to the selected systems; r is 0 to 7 for a register and 8 for the status. The
// closing Refresh runs even if neither system took the value, so an edit that went nowhere is
// replaced on the page by the old copy.
void CVdpPageModel::ApplyRegisterBits(int value, int r) {
    const int v = value & 0xFF;
    if (SimulationSelected()) {
        CVdpCard& vdp = Vdp();
        if (r == 8) {
            // The status changes no picture, and rendering works the sprite flags out
            // anew: it would undo the edit.
            m_statusCopy = v;
            vdp.m_status = static_cast<std::uint8_t>(v);
        } else {
            m_reg[r] = v;
            vdp.m_regs[static_cast<std::size_t>(r)] = static_cast<std::uint8_t>(v);
            vdp.RenderScreen();
        }
    }
    // The status cannot be written on the real console.  Both bytes go in one port frame:
    // written as words, the second byte of each would land on the odd address.
    if (RemoteSelected() && r != 8) {
        m_reg[r] = v;
        // The VDP's address port also takes register writes, marked by the top bit: >F5 for VR7
        // goes out as >87F5.
        Remote().SetVdpAddress((0x80 + r) << 8 | v);
    }
    Refresh();
}

// Flips the flag in the copy instead of reading the box. Without the simulation nothing can be
// changed, and the activation puts the box back.
void CVdpPageModel::OnStatusBox(int i) {
    if (SimulationSelected()) ApplyRegisterBits(m_statusCopy ^ (0x80 >> i), 8);
    else OnSetActive();
}

void CVdpPageModel::OnFifthSprite() {
    const int n = GetNumber(m_fifth, 2);
    if (n < 0) return;
    ApplyRegisterBits((m_statusCopy & 0xE0) + (n & 0x1F), 8);
}

void CVdpPageModel::OnScreenImage() {
    if (m_screenImage < 0) return;
    ApplyRegisterBits((m_reg[2] & 0xF0) | (m_screenImage & 0x0F), 2);
}

void CVdpPageModel::OnCharPats() {
    if (m_charPats < 0) return;
    const int vr4 = m_reg[4];
    // In bitmap mode the list decides bit >04 alone, as the two bits below belong to the pattern
    // mask. Entry 4 over VR4 = >03 gives >07 there, but >04 in the other modes.
    ApplyRegisterBits(m_vr0Bit[0] ? (vr4 & 0xFB) | (m_charPats & 4) : (vr4 & 0xF8) | (m_charPats & 7), 4);
}

void CVdpPageModel::OnSpritePats() {
    if (m_spritePats < 0) return;
    ApplyRegisterBits((m_reg[6] & 0xF8) | (m_spritePats & 7), 6);
}

void CVdpPageModel::OnTextColour() {
    if (m_textColour < 0) return;
    // VR7 holds both colours, so the other half is kept: text colour 15 over a screen colour of 5
    // gives >F5.
    ApplyRegisterBits(((m_textColour & 0x0F) << 4) | (m_reg[7] & 0x0F), 7);
}

void CVdpPageModel::OnScreenColour() {
    if (m_screenColour < 0) return;
    ApplyRegisterBits((m_reg[7] & 0xF0) | (m_screenColour & 0x0F), 7);
}

void CVdpPageModel::OnColorMask() {
    const int m = GetNumber(m_colorMask, 4);
    if (m < 0) return;
    // Bit >80 is kept because it places the table. A mask of >0FFF gives >3F for the bits below
    // it.
    ApplyRegisterBits((m_reg[3] & 0x80) | ((m & 0x1FC0) >> 6), 3);
}

void CVdpPageModel::OnColorTable() {
    const int a = GetNumber(m_colorTable, 4);
    if (a < 0) return;
    ApplyRegisterBits((a & 0x3FC0) >> 6, 3);
}

void CVdpPageModel::OnPatternMask() {
    const int m = GetNumber(m_patternMask, 4);
    if (m < 0) return;
    ApplyRegisterBits((m_reg[4] & 0xEC) | ((m & 0x1800) >> 11), 4);
}

void CVdpPageModel::OnSprites() {
    const int a = GetNumber(m_sprites, 4);
    if (a < 0) return;
    // Address bits below >80 cannot be held and are dropped: >0310 gives 6, which shows again as
    // >0300.
    ApplyRegisterBits((m_reg[5] & 0x80) | ((a & 0x3F80) >> 7), 5);
}

// Entry 0 is the prompt, so entry n takes row n - 1. The last Refresh is needed because those made
// for the eight registers ran while m_preset still held the chosen entry.
void CVdpPageModel::OnPreset() {
    if (m_preset <= 0 || m_preset > 6) return;
    const std::uint8_t* values = kPresetValues[m_preset - 1];
    for (int r = 0; r < 8; ++r) ApplyRegisterBits(values[r], r);
    m_preset = 0;
    Refresh();
}

void CVdpPageModel::OnType() { Vdp().m_frameRate = m_type == 1 ? 50 : 60; }

// Cuts the typed number to the 14 bits of a video memory address, so >5000 becomes >1000. Nothing
// is written before OnSetAddress.
void CVdpPageModel::OnKillFocusAddress() {
    const int a = GetNumber(m_address, 4);
    if (a >= 0) m_address = Hex(static_cast<std::uint32_t>(a & 0x3FFF), 4);
}

void CVdpPageModel::OnSetAddress() {
    int a = GetNumber(m_address, 4);
    if (a < 0) return;
    // Without this cut a number such as >87F5 would reach the real VDP as a write to VR7, since
    // both go through the same port.
    a &= 0x3FFF;
    m_address = Hex(static_cast<std::uint32_t>(a), 4);
    m_vdpAddress = a;
    if (SimulationSelected()) Vdp().m_address = static_cast<std::uint16_t>(a);
    if (RemoteSelected()) Remote().SetVdpAddress(a);
}
