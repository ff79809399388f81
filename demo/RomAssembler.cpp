/*
 * Turns assembly source into a memory image by reading the text twice with the same code. The
 * first pass only collects label addresses, with placeholders for names not yet defined; the
 * second resolves the names and stores bytes. Each line is cut into label, mnemonic and operands;
 * directives are handled here, and anything else goes to the one-line assembler once its names
 * have become hexadecimal numbers. Both passes must give each line the same length, or labels
 * would shift, and the second pass checks for that. The symbols outlive the run, so a caller can
 * look up addresses afterwards.
 */
#include "demo/RomAssembler.h"

#include <cctype>
#include <cstdio>
#include <sstream>

namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Carriage return counts as blank, so sources with CRLF line ends assemble too.
std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Drops a ";" comment that is not inside a quoted text.
std::string StripComment(const std::string& line) {
    // A doubled quote inside a text flips this twice and so leaves it quoted: in 'IT''S;' the
    // semicolon is kept.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\'') quoted = !quoted;
        if (line[i] == ';' && !quoted) return line.substr(0, i);
    }
    return line;
}

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool IsRegister(const std::string& name) {
    // Expects upper case. R0 to R15 match, while R16 is an ordinary name; the length limit also
    // keeps stoi within range.
    if (name.size() < 2 || name.size() > 3 || name[0] != 'R') return false;
    for (std::size_t i = 1; i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return std::stoi(name.substr(1)) <= 15;
}

// Splits at commas outside quotes.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::string item;
    bool quoted = false;
    for (char c : text) {
        if (c == '\'') quoted = !quoted;
        if (c == ',' && !quoted) {
            items.push_back(Trim(item));
            item.clear();
        } else {
            item += c;
        }
    }
    // The last item has no comma after it. Empty text thus gives one empty item, which Value
    // refuses as a missing value.
    items.push_back(Trim(item));
    return items;
}

bool ParseText(const std::string& operand, std::vector<std::uint8_t>& bytes) {
    if (operand.size() < 2 || operand.front() != '\'' || operand.back() != '\'') return false;
    for (std::size_t i = 1; i + 1 < operand.size(); ++i) {
        // Two quotes stand for one, so 'IT''S' gives IT'S. The bound on i + 2 keeps the closing
        // quote from being taken as half of a pair.
        if (operand[i] == '\'' && i + 2 < operand.size() && operand[i + 1] == '\'') ++i;
        bytes.push_back(static_cast<std::uint8_t>(operand[i]));
    }
    return true;
}

}  // namespace

int CRomAssembler::Assemble(const std::string& source, std::uint32_t size,
                            std::vector<std::uint8_t>& image, std::string& error) {
    m_symbols.clear();
    image.assign(size, 0);
    m_image = &image;
    // The second pass needs the symbols the first one left, and is not run if the first fails.
    int ok = Pass(source, 1, error) && Pass(source, 2, error);
    // The image belongs to the caller, so the pointer is dropped before returning.
    m_image = nullptr;
    return ok;
}

int CRomAssembler::Value(const std::string& text, int address, int& value, std::string& error) {
    std::string t = Upper(Trim(text));
    bool negative = !t.empty() && t[0] == '-';
    if (negative) t = Trim(t.substr(1));
    // Also catches a minus sign with nothing after it.
    if (t.empty()) {
        error = "missing value";
        return 0;
    }
    long v = 0;
    char* end = nullptr;
    if (t[0] == '>') {
        v = std::strtol(t.c_str() + 1, &end, 16);
        if (end == t.c_str() + 1 || *end) {
            error = "bad number " + text;
            return 0;
        }
    } else if (std::isdigit(static_cast<unsigned char>(t[0]))) {
        v = std::strtol(t.c_str(), &end, 10);
        // strtol stops at the first character that is no digit, so 12AB is refused here rather
        // than read as 12.
        if (*end) {
            error = "bad number " + text;
            return 0;
        }
    } else if (t.size() == 3 && t[0] == '\'' && t[2] == '\'') {
        // The character comes from the original text because t is in upper case: 'a' must give
        // >61, not >41. A minus sign moves it one place to the right.
        v = static_cast<unsigned char>(Trim(text)[negative ? 2 : 1]);
    } else if (IsNameStart(t[0])) {
        auto it = m_symbols.find(t);
        if (it != m_symbols.end()) {
            v = it->second;
        } else if (m_pass == 1) {
            v = address;  // resolved in the second pass
        } else {
            error = "unknown symbol " + t;
            return 0;
        }
    } else {
        error = "bad value " + text;
        return 0;
    }
    // Results wrap to 16 bits: -1 becomes >FFFF and 70000 becomes >1170. Callers can rely on a
    // value from 0 to >FFFF.
    value = static_cast<int>((negative ? -v : v) & 0xFFFF);
    return 1;
}

// Copies the operands, changing only symbol names: with TAB at >0120, @TAB(R1),R2 becomes
// @>0120(R1),R2.
int CRomAssembler::Substitute(const std::string& operands, int address, std::string& out,
                              std::string& error) {
    out.clear();
    for (std::size_t i = 0; i < operands.size();) {
        char c = operands[i];
        if (c == '>') {
            // A hexadecimal number may spell a name (>ABCD): copy it whole.
            out += c;
            for (++i; i < operands.size() && std::isxdigit(static_cast<unsigned char>(operands[i])); ++i)
                out += operands[i];
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // Letters directly after digits are copied along, so that the AB of 12AB is not looked
            // up as a symbol.
            for (; i < operands.size() && IsNameChar(operands[i]); ++i) out += operands[i];
        } else if (IsNameStart(c)) {
            std::string name;
            for (; i < operands.size() && IsNameChar(operands[i]); ++i) name += operands[i];
            std::string key = Upper(name);
            // Registers must stay names, since the line assembler tells them from numbers by that.
            if (IsRegister(key)) {
                out += key;
                continue;
            }
            int value = 0;
            if (!Value(key, address, value, error)) return 0;
            char buf[8];
            // Value keeps to 16 bits, so this is five characters and the terminator, within the
            // buffer.
            std::snprintf(buf, sizeof buf, ">%04X", value);
            out += buf;
        } else {
            out += c;
            ++i;
        }
    }
    return 1;
}

int CRomAssembler::Emit(int address, const std::vector<std::uint8_t>& bytes, std::string& error) {
    // Because the first pass stores nothing, a line beyond the image is reported by the second.
    if (m_pass == 1) return 1;
    // Tested before the first byte is stored, so a line goes in whole or not at all: two bytes at
    // >1FFF do not fit an image of >2000.
    if (address < 0 || address + bytes.size() > m_image->size()) {
        error = "outside the image";
        return 0;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) (*m_image)[address + i] = bytes[i];
    return 1;
}

int CRomAssembler::Pass(const std::string& source, int pass, std::string& error) {
    m_pass = pass;
    std::istringstream in(source);
    std::string raw;
    int address = 0;
    int lineNumber = 0;
    auto fail = [&](const std::string& message) {
        // Callers may pass error itself as the message: the new string is complete before it is
        // assigned.
        error = "line " + std::to_string(lineNumber) + ": " + message;
        return 0;
    };
    while (std::getline(in, raw)) {
        ++lineNumber;
        if (raw.empty() || raw[0] == '*') continue;
        std::string line = StripComment(raw);
        if (Trim(line).empty()) continue;

        std::string label;
        std::size_t pos = 0;
        // A label must start in the first column; an indented line has none. A colon after it is
        // optional.
        if (line[0] != ' ' && line[0] != '\t') {
            while (pos < line.size() && !std::isspace(static_cast<unsigned char>(line[pos]))) ++pos;
            label = Upper(line.substr(0, pos));
            if (!label.empty() && label.back() == ':') label.pop_back();
            // A label named like a register could not be used, as Substitute leaves such names
            // alone.
            if (label.empty() || !IsNameStart(label[0]) || IsRegister(label))
                return fail("bad label " + label);
        }
        std::string rest = Trim(line.substr(pos));
        std::size_t split = rest.find_first_of(" \t");
        std::string mnemonic = Upper(rest.substr(0, split));
        std::string operands = split == std::string::npos ? std::string() : Trim(rest.substr(split));

        // Handled ahead of the alignment and label steps, so the name gets the operand's value and
        // not the current address.
        if (mnemonic == "EQU") {
            int value = 0;
            if (label.empty()) return fail("EQU without a label");
            if (!Value(operands, address, value, error)) return fail(error);
            m_symbols[label] = value;
            continue;
        }
        bool aligned = mnemonic != "BYTE" && mnemonic != "TEXT" && !mnemonic.empty() &&
                       mnemonic != "AORG" && mnemonic != "END";
        // Rounds up to a word: >0103 becomes >0104 and >0104 stays. This is all that EVEN does. It
        // comes before the label is recorded, so the label names the aligned address; a label
        // alone on its line takes the address as it is.
        if (aligned) address = (address + 1) & ~1;
        if (!label.empty()) {
            auto it = m_symbols.find(label);
            if (pass == 1 && it != m_symbols.end()) return fail("label defined twice: " + label);
            // Catches a line whose length or origin differed between the passes, which would leave
            // earlier references pointing at the wrong place.
            if (pass == 2 && (it == m_symbols.end() || it->second != address))
                return fail("label moved between the passes: " + label);
            m_symbols[label] = address;
        }
        if (mnemonic.empty()) continue;
        if (mnemonic == "END") break;

        std::vector<std::uint8_t> bytes;
        if (mnemonic == "AORG") {
            int value = 0;
            if (!Value(operands, address, value, error)) return fail(error);
            address = value;
            continue;
        } else if (mnemonic == "EVEN") {
            continue;
        } else if (mnemonic == "DATA" || mnemonic == "BYTE") {
            for (const std::string& item : SplitList(operands)) {
                int value = 0;
                if (!Value(item, address, value, error)) return fail(error);
                // Words are stored high byte first, so DATA >1234 gives >12, >34; BYTE keeps the
                // low byte alone, >34.
                if (mnemonic == "DATA") bytes.push_back(static_cast<std::uint8_t>(value >> 8));
                bytes.push_back(static_cast<std::uint8_t>(value));
            }
        } else if (mnemonic == "TEXT") {
            if (!ParseText(operands, bytes)) return fail("bad text " + operands);
        } else {
            std::string resolved;
            if (!Substitute(operands, address, resolved, error)) return fail(error);
            std::string text = m_assembleLine(mnemonic + " " + resolved, address, &bytes);
            if (bytes.empty()) {
                // Placeholder values can put a jump out of reach in the first pass; every
                // instruction that fails there is a one-word jump.
                if (pass == 1) bytes.assign(2, 0);
                else return fail(text + ": " + mnemonic + " " + resolved);
            }
        }
        if (!Emit(address, bytes, error)) return fail(error);
        // Advances in both passes, also where Emit stored nothing, so that the labels agree.
        address += static_cast<int>(bytes.size());
    }
    return 1;
}
