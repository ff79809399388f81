/*
 * Decides whether a breakpoint fires and reads the operands of its condition from a target system.
 * Test first settles the hit count, the active flag and the access direction, then walks the
 * condition text from left to right: mask, left operand, operator, right operand. Evaluate reads
 * one operand and calls itself for an indirection, an index or a device base; the position is
 * passed by reference, so parsing resumes where the previous reader stopped. A negative operand
 * means a failed read and keeps the breakpoint from firing. Testing changes the object: m_counter
 * and m_oldValue carry over to the next hit.
 */
#include "kelvo/target/Bp.h"

#include "kelvo/common/Strings.h"

#include <cstring>
#include <vector>

#include "kelvo/target/BpMachine.h"

namespace {

// Rows are indexed by the type number, so their order must follow CBp::Type. With step 2 a range
// of 3 from >A000 covers >A000, >A002 and >A004; with step 1 it covers >A000 to >A002.
struct TypeRow {
    const char* name;
    int mapIndex;
    int step;
};
// Dialog order, map and key step of each type.
constexpr TypeRow kTypes[CBp::typeCount] = {
    {"PC TI-99/4A", -1, 2}, {"PC simulator", 0, 2}, {"GPL PC", 1, 2},
    {"Cpu memory", 2, 2},   {"GROM", 3, 1},         {"VDP memory", 4, 1},
    {"CRU", 5, 1},          {"9900 opcode", 6, 1},  {"GPL opcode", 7, 1},
};

// The outermost operand counts as level 1, so 64 levels are read and the 65th gives -1.
constexpr int kMaxNesting = 64;
// Device ids of the p-code card, the console, the cartridge port and the GramKarte: the
// devices with GROM.
constexpr int kFirstGromDevice = 7, kLastGromDevice = 10;

// pos may equal the text length but not exceed it, since std::string::compare throws beyond the
// end. Text that ends inside the word does not match.
bool At(const std::string& text, std::size_t pos, const char* word) {
    return text.compare(pos, std::strlen(word), word) == 0;
}

void SkipBlanks(const std::string& text, std::size_t& pos) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
}

}  // namespace

// m_wordKnown stays with the target too, because it describes the target's own saved word, and so
// does m_evalDepth, which counts calls running on that object.
CBp& CBp::operator=(const CBp& other) {
    if (this == &other) return *this;
    m_type = other.m_type;
    m_key = other.m_key;
    m_active = other.m_active;
    m_counting = other.m_counting;
    m_counter = other.m_counter;
    m_condition = other.m_condition;
    m_oldValue = other.m_oldValue;
    m_readEnable = other.m_readEnable;
    m_writeEnable = other.m_writeEnable;
    m_size = other.m_size;
    return *this;
}

// The order of the calls is the layout of the record. Counter and old value are part of it, so a
// partly elapsed count and the value behind OLD are kept with the list.
void CBp::Serialize(plat::CArchive& ar) {
    ar.Transfer(m_key);
    ar.Transfer(m_active);
    ar.Transfer(m_writeEnable);
    ar.Transfer(m_readEnable);
    ar.Transfer(m_counting);
    ar.Transfer(m_size);
    ar.Transfer(m_counter);
    ar.Transfer(m_type);
    ar.Transfer(m_oldValue);
    ar.Transfer(m_condition);
}

// Serialize accepts a type number without a range check, so it is tested here before it indexes
// the table.
const char* CBp::TypeName(int type) {
    return type >= 0 && type < typeCount ? kTypes[type].name : "";
}

int CBp::MapIndex(int type) { return type >= 0 && type < typeCount ? kTypes[type].mapIndex : -1; }

int CBp::KeyStep(int type) { return type >= 0 && type < typeCount ? kTypes[type].step : 1; }

// More than four digits keep the last four: >12345 gives >2345. Without a digit the result is 0.
std::uint16_t CBp::ParseHex(const std::string& text, std::size_t& pos) {
    if (pos >= text.size()) return 0;
    if (text[pos] == '>') ++pos;
    std::uint16_t v = 0;
    for (int d; pos < text.size() && (d = strings::HexDigit(text[pos])) >= 0; ++pos)
        v = static_cast<std::uint16_t>(v << 4 | d);
    return v;
}

int CBp::Test(int write, int conditionOnly, CBpMachine* machine) {
    if (!conditionOnly) {
        // The hit is counted first, so an inactive or read-only breakpoint still counts.
        if (m_counting) {
            // Hits go on counting after the breakpoint fired; the counter wraps like the
            // 32-bit field it is stored in instead of overflowing.
            m_counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_counter) + 1u);
            // The hit that brings the counter to 0 goes on to the other checks: from -3 that is
            // the third one. A counter that starts at 0 becomes 1 and blocks the hit.
            if (m_counter != 0) return 0;
        }
        if (!m_active) return 0;
        if (IsAccessType(m_type) && !(write ? m_writeEnable : m_readEnable)) return 0;
    }
    if (m_condition.empty()) return 1;

    // The padding lets every step look one character ahead without a bounds test and
    // turns a condition without operator into the "not zero" form.
    const std::string text = m_condition + ";;;;";
    std::size_t pos = 0;
    SkipBlanks(text, pos);

    std::uint16_t mask = 0xFFFF;
    if (text[pos] == '{') {
        ++pos;
        // The words are tested before ParseHex, which would take the B of BYTE for a hex digit.
        if (At(text, pos, "BYTE")) { mask = 0xFF00; pos += 4; }
        else if (At(text, pos, "MSB")) { mask = 0xFF00; pos += 3; }
        else if (At(text, pos, "LSB")) { mask = 0x00FF; pos += 3; }
        else mask = ParseHex(text, pos);
        if (text[pos] == '}') ++pos;
        SkipBlanks(text, pos);
    }

    const int left = Evaluate(text, pos, machine);
    // A failed read leaves m_oldValue as it was, so OLD still refers to the last comparison that
    // was carried out.
    if (left < 0) return 0;
    SkipBlanks(text, pos);

    enum { eq, ne, ge, le, gt, lt } op;
    // Two-character operators come first; otherwise ">=" would be taken as ">" and the "=" left to
    // the right operand.
    if (At(text, pos, "==")) { op = eq; pos += 2; }
    else if (At(text, pos, "!=")) { op = ne; pos += 2; }
    else if (At(text, pos, ">=")) { op = ge; pos += 2; }
    else if (At(text, pos, "<=")) { op = le; pos += 2; }
    else if (text[pos] == '>') { op = gt; ++pos; }
    else if (text[pos] == '<') { op = lt; ++pos; }
    else if (text[pos] == ';') return left != 0 ? 1 : 0;
    else return 0;

    SkipBlanks(text, pos);
    // The sign must be looked at before Evaluate moves past it. It makes the whole comparison
    // signed, the left side included.
    const bool isSigned = text[pos] == '+' || text[pos] == '-';
    int right;
    if (At(text, pos, "OLD")) {
        // OLD is fetched before the new left value replaces it below. After priming with 5, the
        // condition @>8300!=OLD is false for another 5 and true for a 7, which then becomes OLD.
        right = m_oldValue;
        pos += 3;
    } else {
        right = Evaluate(text, pos, machine);
        if (right < 0) return 0;
    }

    // Both sides are masked and neither is shifted: under {MSB} the word >4142 equals >4100, not
    // >41.
    const std::uint16_t l = static_cast<std::uint16_t>(left & mask);
    const std::uint16_t r = static_cast<std::uint16_t>(right & mask);
    m_oldValue = l;
    // The cast gives bit 15 its sign weight: >FFFE is below -1 as -2, while unsigned it is 65534.
    const int a = isSigned ? static_cast<std::int16_t>(l) : l;
    const int b = isSigned ? static_cast<std::int16_t>(r) : r;
    switch (op) {
    case eq: return a == b;
    case ne: return a != b;
    case ge: return a >= b;
    case le: return a <= b;
    case gt: return a > b;
    case lt: return a < b;
    }
    return 0;
}

// Strips a sign, decides from the leading characters what kind of operand follows, collects
// address, page and device, and fetches the value in the final switch. Failures inside a nested
// operand are passed up as -1.
int CBp::Evaluate(const std::string& text, std::size_t& pos, CBpMachine* machine) {
    if (pos >= text.size()) return 0;
    // Indirection and indexes nest; a condition from a damaged list must not exhaust the
    // stack, so deep nesting reads as a failed read.
    struct Depth {
        int& d;
        explicit Depth(int& depth) : d(++depth) {}
        // The destructor lowers the count on the early returns as well, so the next condition
        // starts from level 0.
        ~Depth() { --d; }
    } depth(m_evalDepth);
    if (depth.d > kMaxNesting) return -1;
    // Callers other than Test may pass text without its padding.
    auto ch = [&text](std::size_t i) { return i < text.size() ? text[i] : '\0'; };

    char sign = 0;
    if (ch(pos) == '+' || ch(pos) == '-' || ch(pos) == '~') sign = text[pos++];

    const bool remote = m_type == tRemotePc;
    enum { literal, reg, cpu, vdp, grom, cruIn, cruOut } kind = literal;
    int value = 0;

    auto readRegister = [&](BpRegister r, int index) {
        return machine ? machine->ReadRegister(r, index) : -1;
    };

    // Register names come first, so "GA" and "VA" are registers and not addresses.
    struct Name {
        const char* text;
        BpRegister reg;
    };
    static constexpr Name kRegisters[] = {{"PC", BpRegister::PC}, {"ST", BpRegister::ST},
                                          {"WS", BpRegister::WS}, {"GA", BpRegister::GA},
                                          {"VS", BpRegister::VS}};
    const Name* named = nullptr;
    for (const Name& n : kRegisters)
        if (At(text, pos, n.text)) named = &n;
    const bool vdpRegister = ch(pos) == 'V' && ch(pos + 1) == 'R' && ch(pos + 2) >= '0' &&
                             ch(pos + 2) <= '9';
    int address = 0, page = -1, device = 0;
    bool deviceByName = false;
    if (named) {
        pos += 2;
        // A failed register read stays in value as -1 and is caught by the check after the final
        // switch.
        value = readRegister(named->reg, 0);
        kind = reg;
    } else if (At(text, pos, "VA") || vdpRegister) {
        // The remote console has no VDP address counter or registers to read.
        if (remote) return 0;
        if (vdpRegister) {
            value = readRegister(BpRegister::VR, (ch(pos + 2) - '0') & 7);
            pos += 3;
        } else {
            value = readRegister(BpRegister::VA, 0);
            pos += 2;
        }
        kind = reg;
    } else if (At(text, pos, "CNT")) {
        pos += 3;
        // The mask also keeps a negative counter from looking like a failed read: -3 reads as
        // >FFFD.
        value = m_counter & 0xFFFF;
        kind = reg;
    } else if (ch(pos) == 'R' && ch(pos + 1) >= '0' && ch(pos + 1) <= '9') {
        int n = ch(pos + 1) - '0';
        pos += 2;
        // A second digit is taken for R10 to R15. Registers lie in memory as words from the
        // workspace pointer on, so with WP at >83E0 R12 is the word at >83F8.
        if (n == 1 && ch(pos) >= '0' && ch(pos) <= '5') n = 10 + (ch(pos++) - '0');
        const int wp = readRegister(BpRegister::WS, 0);
        if (wp < 0) return -1;
        address = (wp + 2 * n) & 0xFFFF;
        kind = cpu;
    } else {
        // Separates a number from the memory at that number: 8300 is the value >8300, @8300 the
        // word stored there. A space letter, "*", "@" or a page prefix marks an address.
        bool isAddress = false;
        switch (ch(pos)) {
        case 'G': kind = grom; ++pos; isAddress = true; break;
        case 'V': kind = vdp; ++pos; isAddress = true; break;
        case 'U': kind = cruIn; ++pos; isAddress = true; break;
        case 'W': kind = cruOut; ++pos; isAddress = true; break;
        default: kind = cpu; break;
        }
        // One address: "*" operand, "@" number or a number, then an optional index.
        auto readAddress = [&](bool& marked) -> int {
            int a;
            if (ch(pos) == '*') {
                ++pos;
                // The nested operand supplies the address, and the read at the end of this call
                // follows it. In *R1(R2) the index is added to the contents of R1, because a
                // register operand does not take an index itself.
                a = Evaluate(text, pos, machine);
                if (a < 0) return -1;
                marked = true;
            } else {
                if (ch(pos) == '@') {
                    ++pos;
                    marked = true;
                }
                a = ParseHex(text, pos);
            }
            if (ch(pos) == '(') {
                ++pos;
                const int index = Evaluate(text, pos, machine);
                if (index < 0) return -1;
                if (ch(pos) == ')') ++pos;
                // The index counts bytes and may be negative through wraparound: >8302 with (-2)
                // adds >FFFE, and the mask applied to addresses below brings the sum >18300 back
                // to >8300.
                a += index;
            }
            return a;
        };
        int first = readAddress(isAddress);
        if (first < 0) return -1;
        if (ch(pos) == ':') {
            ++pos;
            // What was read so far turns out to be the page: 3:6000 means address >6000 in page 3,
            // with no "@" needed.
            page = first;
            first = readAddress(isAddress);
            if (first < 0) return -1;
            isAddress = true;
        }
        if (isAddress) {
            address = first & 0xFFFF;
        } else {
            kind = literal;
            value = first;
        }
    }

    if (ch(pos) == '[') {
        const std::size_t close = text.find(']', pos + 1);
        if (close == std::string::npos) return -1;
        const std::string name = text.substr(pos + 1, close - pos - 1);
        const int byName = machine ? machine->DeviceFromName(name) : -1;
        if (byName >= 0) {
            device = byName;
            deviceByName = true;
        } else {
            // A CRU base names the card at that base.
            std::size_t p = pos + 1;
            int base;
            if (ch(p) == '*') {
                ++p;
                base = Evaluate(text, p, machine);
                if (base < 0) return -1;
            } else {
                base = ParseHex(text, p);
            }
            if (ch(p) == '(') {
                ++p;
                const int index = Evaluate(text, p, machine);
                if (index < 0) return -1;
                base += index;
            }
            device = base & 0xFFFF;
        }
        // Parsing goes on behind the bracket, however much of its text the base used.
        pos = close + 1;
    }
    SkipBlanks(text, pos);

    switch (kind) {
    case literal:
    case reg:
        break;
    case cpu:
    case vdp:
    case grom: {
        if (!machine) return -1;
        const int space = kind == cpu ? 0 : kind == vdp ? 1 : 2;
        if (kind == grom && deviceByName) {
            // The block read counts GROM devices from the p-code card on, 1 to 4; a named
            // device without GROM has nothing there to read.
            if (device < kFirstGromDevice || device > kLastGromDevice) return -1;
            // Device 7 becomes 1 and device 10 becomes 4. A device given by CRU base keeps its
            // number.
            device -= kFirstGromDevice - 1;
        }
        std::vector<std::uint8_t> bytes;
        const int n = machine->ReadDeviceMemory(bytes, space, address, 2, device, page);
        if (n <= 0 || bytes.empty()) return -1;
        // Bytes >12 >34 give >1234; if one byte comes back it is the high one, so >12 gives >1200.
        value = bytes[0] << 8 | (bytes.size() > 1 ? bytes[1] : 0);
        break;
    }
    case cruIn:
        value = machine ? machine->ReadCru(address, 16, 0) : -1;
        break;
    case cruOut:
        // The remote console cannot read back its output bits.
        if (remote) value = 0;
        else value = machine ? machine->ReadCru(address, 16, 1) : -1;
        break;
    }
    // The check must precede the sign: complementing -1 would give 0, a valid looking value.
    if (value < 0) return -1;

    // The sign applies to the fetched value, not to the address: 2 becomes >FFFE under "-", >00FF
    // becomes >FF00 under "~".
    if (sign == '-') value = 0x10000 - value;
    else if (sign == '~') value = ~value & 0xFFFF;
    return value;
}
