/*
 * Gathers code bytes as hex text into rows beside their source line, and formats the macro and
 * symbol tables. For each source line, StartLine must come first to reset the state, Byte and Word
 * then append to the pending area, and WriteLine sends out what remains. An area that fills up is
 * flushed early, so one source line can give several rows.
 */
#include "toolchain/morsk/Listing.h"

#include <cstdio>

#include "toolchain/morsk/Morsk.h"

namespace morsk {

namespace {

std::string Hex2(unsigned v) {
    char buf[4];
    // The mask lets Word pass a whole 16-bit value to get its low byte: 0x12AB gives AB.
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
    return buf;
}

}  // namespace

bool CListing::Active() const {
    return m.m_pass == 2 && (m.m_options & OPT_LISTING) && m.m_slots[CMorsk::kListingSlot].IsOpen();
}

void CListing::StartLine(std::uint16_t location) {
    m_location = location;
    m_area.clear();
    m_count = 0;
    m_hasCode = false;
    m_written = 0;
}

void CListing::Byte(std::uint8_t value) {
    if (!Active()) return;
    m_area += Hex2(value) + " ";
    m_hasCode = true;
    if (++m_count >= 6) Flush();
}

void CListing::Word(std::uint16_t value, bool relocatable) {
    if (!Active()) return;
    // A word never straddles two listing lines: its second byte would fall beyond the
    // 17 columns that the line shows.
    if (m_count == 5) Flush();
    m_area += Hex2(value >> 8) + " " + Hex2(value) + (relocatable ? "'" : " ");
    m_hasCode = true;
    m_count += 2;
    if (m_count >= 6) Flush();
}

void CListing::Flush() {
    if (!Active()) return;
    // When the last byte exactly filled a row, that row is already out, so the closing WriteLine
    // adds no empty one.
    if (m_written > 0 && !m_hasCode) return;
    std::string out;
    if (m_hasCode) {
        char prefix[40];
        // 4 + 1 + 17 + 2 = 24 columns, as wide as the blank prefix below. Six single bytes take 18
        // characters, and the cut drops the last blank.
        std::snprintf(prefix, sizeof prefix, "%4.4x %-17.17s  ", m_location, m_area.c_str());
        out = prefix;
    } else {
        out = std::string(24, ' ');
    }
    // The source text goes on the first row alone; 24 + 56 columns make 80.
    if (m_written == 0) out += m.m_line.substr(0, 56);
    out += "\n";
    m.Write(CMorsk::kListingSlot, out);
    ++m_written;
    m_area.clear();
    m_count = 0;
    m_hasCode = false;
}

void CListing::WriteLine() { Flush(); }

void CListing::ListUndefined(CSlot* slot) {
    std::string out;
    bool first = true;
    for (const Symbol& s : m.m_symbols.Symbols()) {
        if ((s.kind != SymKind::Local && s.kind != SymKind::Def) || s.defined) continue;
        if (first) out += "*   Liste des Symboles non definits\n*   -------------------------------\n*\n";
        first = false;
        out += "*    " + s.name + "\n";
    }
    out += "\n";
    if (slot)
        slot->Write(out);
    else
        m.m_err << out;
}

void CListing::ListMacros(CSlot* slot) {
    if (!slot) return;
    std::string out;
    bool first = true;
    for (const CMacroTable::Entry& e : m.m_macros.Entries()) {
        if (first) out += "*  Liste des Macros\n*  ----------------\n*\n";
        first = false;
        out += "*  " + e.name + " = " + e.value.value_or("") + "\n";
    }
    out += "\n";
    slot->Write(out);
}

void CListing::ListSymbols(CSlot* slot) {
    if (!slot) return;
    static const char* const kKinds[] = {"", "DEF", "REF", "SREF", "LOAD"};
    std::string out;
    bool first = true;
    for (const Symbol& s : m.m_symbols.Symbols()) {
        if (s.name == "$") continue;
        if (first) out += "*   Liste des Symboles\n*   ------------------\n*\n";
        first = false;
        char line[64];
        // The kind's number indexes kKinds, so the two orders must agree. SREF is cut to SRE.
        std::snprintf(line, sizeof line, "*  %3.3s ", kKinds[static_cast<int>(s.kind)]);
        char value[16];
        std::snprintf(value, sizeof value, " = >%4.4x\n", s.value);
        out += line + s.name + value;
    }
    out += "\n";
    slot->Write(out);
}

}  // namespace morsk
