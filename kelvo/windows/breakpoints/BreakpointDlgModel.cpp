#include "kelvo/windows/breakpoints/BreakpointDlgModel.h"

#include "kelvo/common/Number.h"
#include "kelvo/common/Strings.h"
#include "kelvo/engine/DeviceLists.h"
#include "kelvo/engine/Asm9900.h"
#include "kelvo/engine/AsmGpl.h"
#include "kelvo/engine/Disasm9900.h"
#include "kelvo/engine/DisasmGpl.h"
#include "kelvo/target/BreakpointMap.h"
#include "kelvo/windows/breakpoints/BpModel.h"

#include <algorithm>

namespace {

// A size of >10000 keeps its fifth digit.
using strings::Hex;

// 9900 opcode ranges and what each unchecked box leaves free.
struct OpcodeMasks {
    std::uint16_t first, last;
    std::uint32_t type, value;
};
constexpr OpcodeMasks kOpcodeMasks[] = {
    {0x0000, 0x01FF, 0, 0x20FFF},       {0x0200, 0x03FF, 0, 0x2000F},
    {0x0400, 0x07FF, 0x10030, 0x2000F}, {0x0800, 0x0BFF, 0x100F0, 0x2000F},
    {0x0C00, 0x0FFF, 0, 0x20FFF},       {0x1000, 0x1FFF, 0x10080, 0x2007F},
    {0x2000, 0x2FFF, 0x10030, 0x203CF}, {0x3000, 0x37FF, 0x103F0, 0x2000F},
    {0x3800, 0x3FFF, 0x10030, 0x203CF}, {0x4000, 0xFFFF, 0x10C30, 0x203CF},
};

bool InKeys(const std::uint32_t* keys, int n, std::uint32_t key) {
    return std::find(keys, keys + n, key) != keys + n;
}

}  // namespace

const std::array<const char*, 9> CBreakpointDlgModel::kTypeNames = {
    "PC TI-99/4A", "PC simulator", "GPL PC", "Cpu memory", "GROM",
    "VDP memory",  "CRU",          "9900 opcode", "GPL opcode"};

CBreakpointDlgModel::CBreakpointDlgModel(std::vector<std::string> names) : m_names(std::move(names)) {
    m_names.resize(13);
}

int CBreakpointDlgModel::Number(std::string& text, const std::string& restore) {
    NumberField r = GetNumber(NumberVariant::BreakpointDlg, text, restore);
    text = r.text;
    return r.value;
}

void CBreakpointDlgModel::InitialDisplay() {
    ControlUpdate();
    if (m_counting) m_countText = BpCountText(m_count);
    if (m_size > 0) m_sizeText = Hex(m_size, 4);
}

void CBreakpointDlgModel::ControlUpdate() {
    const int t = m_type;
    m_addressLabel = "Address:";
    m_showAccess = t >= 3 && t <= 6;
    m_showSize = m_showAccess;
    m_readLabel = "Read";
    m_writeLabel = "Write";
    m_showDevice = t >= 1 && t <= 4;
    m_showAssemble = t == 7 || t == 8;
    if (m_showAssemble) {
        m_addressLabel = "Opcode:";
        m_showAccess = true;
        m_readLabel = "Type";
        m_writeLabel = t == 7 ? "Value" : "Fmt";
        AddressLostFocus(m_addressText);
    }
    m_deviceList.clear();
    m_pageList.clear();
    if (m_showDevice) {
        const bool gpl = t == 2 || t == 4;
        m_deviceList = {"Any", "Current"};
        for (int id = gpl ? 7 : 1; id <= 12; ++id) m_deviceList.push_back(m_names[static_cast<std::size_t>(id)]);
        AppendCruEntries(m_deviceList);
        m_pageList = {"Any", "Current"};
        if (gpl) AppendGromBases(m_pageList);
        m_pageLabel = gpl ? "Base:" : "Page:";
        // A position the new list lacks shows its first entry.
        if (m_device < 0 || m_device >= static_cast<int>(m_deviceList.size())) m_device = 0;
    } else {
        m_pageText.clear();
    }
}

void CBreakpointDlgModel::SizeLostFocus(const std::string& restore) {
    const int v = Number(m_sizeText, restore);
    // A size that cannot be read (or a key word) keeps the text and the size from before.
    if (v < 0) m_sizeText = restore;
    else m_size = v;
}

void CBreakpointDlgModel::CountLostFocus(const std::string& restore) {
    if (m_countText.find_first_not_of(" \t") == std::string::npos) {
        m_countText.clear();
        m_count = 0;
        m_counting = 0;
        return;
    }
    const std::string typed = m_countText;
    const int v = Number(m_countText, restore);
    // A count that cannot be read, or a key word, keeps the count its restored text shows;
    // FFFFFFFB, as the field shows -5, is a count like any other.
    if (v == kNoNumber || m_countText == "Any" || m_countText == "Current") {
        m_countText = restore;
    } else {
        // Shown in full, as the dialog opens with it: the parser's four digits of -5
        // would read back as 65531 the next time the field loses the focus.
        m_count = BpCountValue(typed, v);
        m_countText = BpCountText(m_count);
    }
    m_counting = m_countText.empty() ? 0 : 1;
}

void CBreakpointDlgModel::PageLostFocus(const std::string& restore) { Number(m_pageText, restore); }

void CBreakpointDlgModel::AddressLostFocus(const std::string& restore) {
    const int v = Number(m_addressText, restore);
    if (m_type == 7) {
        int extra = 0;
        m_assembleText = v < 0 ? std::string() : DisassembleTms9900(v & 0xFFFF, 1, 2, 0, extra, false);
    } else if (m_type == 8) {
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>((v >> 8) & 0xFF),
                                       static_cast<std::uint8_t>(v & 0xFF), ';', ';'};
        int length = 0, fmt = m_write ? 1 : 0;
        m_assembleText = v < 0 ? std::string() : DisassembleGpl(bytes, 0, length, fmt, false);
    }
}

void CBreakpointDlgModel::AssembleLostFocus() {
    if (m_type == 7) {
        m_addressText = AssembleTms9900(m_assembleText, -1);
    } else if (m_type == 8) {
        int fmt = 0;
        std::vector<std::uint8_t> bytes;
        AssembleGpl(m_assembleText, 0, fmt, &bytes);
        m_write = fmt;
        if (bytes.empty()) {
            m_addressText = "Syntax error";
            return;
        }
        bytes.push_back(0xFF);
        bytes.push_back(0xFF);
        m_addressText = Hex(bytes[0] << 8 | bytes[1], 4);
    }
}

std::uint32_t CBreakpointDlgModel::OpcodeKey(int opcode, bool typeChecked, bool valueChecked) {
    const std::uint32_t o = static_cast<std::uint32_t>(opcode) & 0xFFFF;
    std::uint32_t key = o;
    for (const OpcodeMasks& m : kOpcodeMasks)
        if (o >= m.first && o <= m.last) {
            if (!typeChecked) key |= m.type;
            if (!valueChecked) key |= m.value;
        }
    // The run loop tries only the keys of its own table: a wider key it never forms would
    // make a breakpoint that cannot fire (the jumps have none).
    std::uint32_t keys[4];
    const int n = CBreakpointMap::OpcodeKeys(keys, static_cast<int>(o));
    return InKeys(keys, n, key) ? key : o;
}

std::uint32_t CBreakpointDlgModel::GplOpcodeKey(int value, bool typeChecked, bool fmtChecked) {
    const std::uint32_t v = static_cast<std::uint32_t>(value) & 0xFFFF;
    const std::uint32_t low = v & 0xFF;
    std::uint32_t key;
    if (fmtChecked) key = v < 0xFB00 ? (v | 0x10011FFF) : (v | 0x100000FF);
    else if (v >= 0xA000) key = low < 0x80 ? (typeChecked ? v | 0xFF : v | 0x102FF)
                                           : (typeChecked ? v | 0x0F : v | 0x102FF);
    else if (v >= 0x8000) key = low < 0x80 ? (typeChecked ? v | 0xFF : v | 0x102FF)
                                           : (typeChecked ? v | 0x0F : v | 0x100FF);
    else if (v >= 0x4000) key = v | 0x1FFF;
    else if (v >= 0x2000) key = typeChecked ? v | 0xFF : v | 0x11FFF;
    else if (v >= 0x0100) key = v | 0xFF;
    else key = (v << 8) | 0xFF;
    // As for the 9900 opcodes: only a key the run loop forms can fire.
    const std::uint32_t opcode = v >= 0x0100 ? v >> 8 : v;
    const std::uint32_t next = v >= 0x0100 ? low : 0;
    std::uint32_t keys[2];
    const int n = CBreakpointMap::GplOpcodeKeys(keys, static_cast<int>(opcode), static_cast<int>(next), fmtChecked);
    return InKeys(keys, n, key) ? key : keys[0];
}
