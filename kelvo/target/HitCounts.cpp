/*
 * Keeps 16-bit access counters for CPU words, GROM and VDP bytes and CRU bits, and saves and loads
 * them as text. All sets lie in one zeroed block that the constructor divides up; the counting
 * calls add to it while counting is on. The queries and a ranged clear share two steps: one turns
 * addresses into indexes, the other picks the sets for the wanted kinds of access. Loading parses
 * the whole text into a list first and touches the counters only once the text is accepted.
 */
#include "kelvo/target/HitCounts.h"

#include "kelvo/common/Strings.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// 98304 + 196608 + 32768 + 16384 = 344064 counters. This sum must match the take calls in the
// constructor, or the last sets would run past the block.
constexpr std::size_t kTotal = 3 * CHitCounts::kCpuWords + 3 * CHitCounts::kGromBytes +
                               2 * CHitCounts::kVdpBytes + 2 * CHitCounts::kCruBits;
// A ".hit" line is read in pieces of at most this many characters.
constexpr std::size_t kLineLimit = 257;

}  // namespace

// The empty parentheses after the array set every counter to 0. The set pointers only point into
// m_store, which alone owns the memory.
CHitCounts::CHitCounts() : m_store(new std::uint16_t[kTotal]()) {
    std::uint16_t* p = m_store.get();
    auto take = [&p](int n) {
        std::uint16_t* q = p;
        p += n;
        return q;
    };
    // The CPU sets one after the other, read, write and execute: CpuBlock's counters lie at
    // kCpuWriteAt and kCpuExecuteAt bytes from the read set's.
    static_assert(kCpuWriteAt == kCpuWords * sizeof(std::uint16_t) && kCpuExecuteAt == 2 * kCpuWriteAt);
    // These three must stay first and in this order, since the inline CPU counting reaches the
    // write and execute sets by fixed distances from the read set. The assertion above checks the
    // distances, not the order of the calls.
    m_cpuRead = take(kCpuWords);
    m_cpuWrite = take(kCpuWords);
    m_cpuExecute = take(kCpuWords);
    m_gromRead = take(kGromBytes);
    m_gromWrite = take(kGromBytes);
    m_gplExecute = take(kGromBytes);
    m_vdpRead = take(kVdpBytes);
    m_vdpWrite = take(kVdpBytes);
    m_cruInput = take(kCruBits);
    m_cruOutput = take(kCruBits);
}

CHitCounts::~CHitCounts() = default;

void CHitCounts::CountVdp(int vdpAddress, bool read, int cpuAddress) {
    if (!m_enabled) return;
    const int cpu = (cpuAddress & 0xFFFF) >> 1;
    // A VDP access counts twice: for the VDP byte and for the CPU word it went through. An address
    // outside VDP memory loses only the first count.
    if (vdpAddress >= 0 && vdpAddress < kVdpBytes) Bump(read ? m_vdpRead[vdpAddress] : m_vdpWrite[vdpAddress]);
    Bump(read ? m_cpuRead[cpu] : m_cpuWrite[cpu]);
}

void CHitCounts::CountGrom(int gromAddress, bool read, int cpuAddress, int gplAddress) {
    if (!m_enabled) return;
    const int g = gromAddress & 0xFFFF;
    const int cpu = (cpuAddress & 0xFFFF) >> 1;
    if (!read) {
        Bump(m_gromWrite[g]);
        Bump(m_cpuWrite[cpu]);
        return;
    }
    // A read from the current GPL address up to 15 bytes past it counts as execution instead of a
    // read: with >6010 that is >6010 to >601F. A negative GPL address turns this off. The CPU side
    // counts a plain read either way.
    const bool executing = gplAddress >= 0 && gplAddress <= g && g < gplAddress + 16;
    Bump(executing ? m_gplExecute[g] : m_gromRead[g]);
    Bump(m_cpuRead[cpu]);
}

void CHitCounts::CountCru(int cruAddress, bool input, int /*value*/, int bitCount) {
    if (!m_enabled) return;
    std::uint16_t* set = input ? m_cruInput : m_cruOutput;
    // CRU addresses are twice the bit number: >1300 with 8 bits counts bits >980 to >987.
    const int first = (cruAddress & 0xFFFF) >> 1;
    for (int i = 0; i < bitCount; ++i) {
        // Bit numbers past the set (R12 at >4000 and above) have no counter.
        const int bit = (first + i) & 0xFFFF;
        if (bit < kCruBits) Bump(set[bit]);
    }
}

CHitCounts::Sets CHitCounts::Select(int space, bool read, bool write, bool execute) const {
    // Kinds a space lacks, such as execute for VDP, are passed over, and an unknown space gives an
    // empty list, so the callers' loops add nothing.
    Sets s{{nullptr, nullptr, nullptr}, 0};
    auto add = [&s](bool on, std::uint16_t* set) {
        if (on) s.list[s.count++] = set;
    };
    switch (space) {
    case sCpu:
        add(read, m_cpuRead);
        add(write, m_cpuWrite);
        add(execute, m_cpuExecute);
        break;
    case sGrom:
        add(read, m_gromRead);
        add(write, m_gromWrite);
        add(execute, m_gplExecute);
        break;
    case sVdp:
        add(read, m_vdpRead);
        add(write, m_vdpWrite);
        break;
    case sCru:
        add(read, m_cruInput);
        add(write, m_cruOutput);
        break;
    default:
        break;
    }
    return s;
}

// Turns a range of addresses into indexes of the space's sets; false when it covers none.
bool CHitCounts::Range(int space, int from, int to, bool forClear, int& first, int& last) const {
    // Both ends are inclusive and masked before they are compared, so >8000 to >10000 becomes
    // >8000 to 0 and covers nothing. When the result is false, first and last may be unset and
    // must not be used.
    from &= 0xFFFF;
    to &= 0xFFFF;
    if (from > to) return false;
    switch (space) {
    case sCpu:
        // Both bytes of a word share a counter: >8300 and >8301 give index >4180.
        first = from >> 1;
        last = to >> 1;
        return true;
    case sGrom:
        first = from;
        last = to;
        return true;
    case sVdp:
        if (from >= kVdpBytes) return false;
        first = from;
        last = std::min(to, kVdpBytes - 1);
        return true;
    case sCru:
        // The Hit map shows CRU addresses up to >1FFF.
        if (from >= 0x2000) return false;
        // Either cap ends at bit >FFF, as >1FFF and >1FFE halve to the same number. Bits from
        // >1000 on are counted and saved but lie outside every range; only a clear of all spaces
        // resets them.
        to = forClear ? std::min(to, 0x1FFF) : (to > 0x1FFF ? 0x1FFE : to);
        first = from >> 1;
        last = to >> 1;
        return true;
    default:
        return false;
    }
}

void CHitCounts::Clear(int space, bool read, bool write, bool execute, int from, int to) {
    // The switches and the range are ignored here.
    if (space == sAll) {
        std::fill_n(m_store.get(), kTotal, std::uint16_t{0});
        return;
    }
    int first, last;
    if (!Range(space, from, to, true, first, last)) return;
    const Sets s = Select(space, read, write, execute);
    // The last index belongs to the range, hence the + 1 for the end pointer.
    for (int k = 0; k < s.count; ++k) std::fill(s.list[k] + first, s.list[k] + last + 1, 0);
}

std::uint32_t CHitCounts::MaxInRange(int space, bool read, bool write, bool execute, int from,
                                     int to) const {
    int first, last;
    if (!Range(space, from, to, false, first, last)) return 0;
    const Sets s = Select(space, read, write, execute);
    std::uint32_t best = 0;
    for (int i = first; i <= last; ++i) {
        // The selected kinds are added per address before comparing: 3 reads and 4 writes of one
        // word count as 7. Three full counters make 196605, which needs more than 16 bits.
        std::uint32_t sum = 0;
        for (int k = 0; k < s.count; ++k) sum += s.list[k][i];
        best = std::max(best, sum);
    }
    return best;
}

std::uint32_t CHitCounts::SumInRange(int space, bool read, bool write, bool execute, int from,
                                     int to) const {
    int first, last;
    if (!Range(space, from, to, false, first, last)) return 0;
    const Sets s = Select(space, read, write, execute);
    std::uint32_t sum = 0;
    // Unlike MaxInRange, this adds over the sets and the addresses alike, so the order of the
    // loops does not matter.
    for (int k = 0; k < s.count; ++k)
        for (int i = first; i <= last; ++i) sum += s.list[k][i];
    return sum;
}

std::uint32_t CHitCounts::Get(int space, int address, bool read, bool write, bool execute) const {
    address &= 0xFFFF;
    int index;
    switch (space) {
    case sCpu: index = address >> 1; break;
    case sGrom: index = address; break;
    // Addresses past the end are clamped instead of refused: here to byte >3FFF, and for the CRU
    // to bit >FFF.
    case sVdp: index = std::min(address, kVdpBytes - 1); break;
    case sCru: index = (address >= 0x2000 ? 0x1FFE : address) >> 1; break;
    default: return 0;
    }
    const Sets s = Select(space, read, write, execute);
    std::uint32_t sum = 0;
    for (int k = 0; k < s.count; ++k) sum += s.list[k][index];
    return sum;
}

std::uint16_t CHitCounts::ParseHex(const std::string& line, std::size_t& pos) {
    while (pos < line.size() && (line[pos] == '>' || line[pos] == '*' || line[pos] == ' ')) ++pos;
    // Nothing left after the lead-in gives 0, as does a text without digits at this place.
    if (pos >= line.size()) return 0;
    std::uint16_t v = 0;
    // Only the last four digits survive the shift: "12345" gives >2345. pos ends on the first
    // character that is no digit, where Serialize goes on reading.
    for (int d; pos < line.size() && (d = strings::HexDigit(line[pos])) >= 0; ++pos)
        v = static_cast<std::uint16_t>(v << 4 | d);
    return v;
}

void CHitCounts::Serialize(plat::CArchive& ar) {
    if (ar.IsStoring()) {
        char buf[32];
        auto put = [&](const char* format, int address, std::uint16_t count) {
            // Untouched counters are left out, which keeps the text short; loading clears every
            // counter first, so a missing line means 0.
            if (!count) return;
            const int n = std::snprintf(buf, sizeof buf, format, address, count);
            ar.Write(buf, static_cast<std::size_t>(n));
        };
        for (int i = 0; i < kCpuWords; ++i) {
            // CPU and CRU indexes are doubled back into addresses, while GROM and VDP indexes are
            // addresses already. The longest line has 16 characters and fits buf.
            put("@>%04X *%04X\r\n", 2 * i, m_cpuRead[i]);
            put("@>%04Xw *%04X\r\n", 2 * i, m_cpuWrite[i]);
            put(">%04X *%04X\r\n", 2 * i, m_cpuExecute[i]);
        }
        for (int i = 0; i < kGromBytes; ++i) {
            put("G@>%04X *%04X\r\n", i, m_gromRead[i]);
            put("G@>%04Xw *%04X\r\n", i, m_gromWrite[i]);
            put("G>%04X *%04X\r\n", i, m_gplExecute[i]);
        }
        for (int i = 0; i < kVdpBytes; ++i) {
            put("V@>%04X *%04X\r\n", i, m_vdpRead[i]);
            put("V@>%04Xw *%04X\r\n", i, m_vdpWrite[i]);
        }
        for (int i = 0; i < kCruBits; ++i) {
            put("U@>%04X *%04X\r\n", 2 * i, m_cruInput[i]);
            put("W@>%04Xw *%04X\r\n", 2 * i, m_cruOutput[i]);
        }
        ar.Write("_\r\n", 3);
        return;
    }

    // The whole text is read before any counter changes, so that a file found damaged
    // leaves the counts as they were.
    m_leftOut = LeftOut();
    // The buffer starts out as NUL bytes, so any part that Read does not fill is caught by the
    // test below.
    std::string text(ar.Remaining(), '\0');
    ar.Read(text.data(), text.size());
    if (text.find('\0') != std::string::npos) {  // text never holds a NUL byte
        ar.SetFailed();
        return;
    }
    struct Add {
        std::uint16_t* set;
        int index;
        std::uint16_t count;
    };
    // Additions wait here until the text is accepted; applying them at once would spoil the old
    // counts if it is then refused.
    std::vector<Add> adds;
    LeftOut left;
    // Whether the digits that ParseHex read between from and to hold more than 16 bits.
    const auto longNumber = [](const std::string& s, std::size_t from, std::size_t to) {
        // Leading zeros do not count: "00001234" fits in 16 bits, "12345" does not.
        int digits = 0;
        for (std::size_t i = from; i < to; ++i)
            if (strings::HexDigit(s[i]) >= 0 && (digits > 0 || s[i] != '0')) ++digits;
        return digits > 4;
    };
    bool known = false;  // a counter line or the end line: something of a ".hit" file
    std::string line;
    for (std::size_t at = 0; at < text.size();) {
        line.clear();
        // A line longer than the limit is split, and each further piece is then judged as a line
        // of its own. The newline is dropped, but a carriage return stays in the line.
        while (line.size() < kLineLimit && at < text.size()) {
            const char c = text[at++];
            if (c == '\n') break;
            line += c;
        }
        // The end line stops the parsing; whatever follows it is only noted as left out.
        if (!line.empty() && line[0] == '_') {
            known = true;
            left.afterEnd = !strings::IsBlank(line, 1) || !strings::IsBlank(text, at);
            break;
        }

        struct Kind {
            const char* prefix;
            std::uint16_t* readSet;   // the set without "w"
            std::uint16_t* writeSet;  // the set with "w"; null where no "w" belongs there
            int limit;                // addresses from here on have no counter
            bool words;               // indexed by address / 2
        };
        // No prefix is the beginning of another, so at most one entry fits and their order is
        // free. The "W@" entry names its set twice because its lines are saved with a "w" but are
        // taken without one too.
        const Kind kinds[] = {
            {">", m_cpuExecute, nullptr, 0x10000, true},
            {"G>", m_gplExecute, nullptr, 0x10000, false},
            {"G@", m_gromRead, m_gromWrite, 0x10000, false},
            {"V@", m_vdpRead, m_vdpWrite, kVdpBytes, false},
            {"@", m_cpuRead, m_cpuWrite, 0x10000, true},
            {"U@", m_cruInput, nullptr, 2 * kCruBits, true},
            {"W@", m_cruOutput, m_cruOutput, 2 * kCruBits, true},
        };
        const Kind* kind = nullptr;
        for (const Kind& k : kinds)
            if (line.compare(0, std::char_traits<char>::length(k.prefix), k.prefix) == 0) {
                kind = &k;
                break;
            }
        if (!kind) {
            if (!strings::IsBlank(line, 0)) left.foreign = true;
            continue;
        }
        known = true;

        std::size_t pos = std::char_traits<char>::length(kind->prefix);
        std::size_t from = pos;
        const int address = ParseHex(line, pos);
        if (longNumber(line, from, pos)) left.longNumbers = true;
        std::uint16_t* set = kind->readSet;
        // In "@>8300w *0012" the address ends before the "w", which selects the write set; the
        // count >0012 then goes to index >4180. Where no "w" belongs, it stays unread and is
        // reported as extra text.
        if (kind->writeSet && pos < line.size() && line[pos] == 'w') {
            set = kind->writeSet;
            ++pos;
        }
        // A line with an address but no "*" part counts as one access.
        std::uint16_t count = 1;
        if (pos + 1 < line.size() && line[pos + 1] == '*') {
            from = pos;
            count = ParseHex(line, pos);
            if (longNumber(line, from, pos)) left.longNumbers = true;
        }
        if (!strings::IsBlank(line, pos)) left.extraText = true;
        // Parsed addresses never exceed >FFFF, so only VDP and CRU lines, both limited to >4000,
        // can be dropped here.
        if (address >= kind->limit) {
            left.outOfRange = true;
            continue;
        }
        adds.push_back({set, kind->words ? (address & 0xFFFE) >> 1 : address, count});
    }
    // Foreign lines are skipped, but a file of nothing else is no ".hit" file at all.
    if (!known) {
        // An empty text ends up here as well. The counters are still untouched.
        ar.SetFailed();
        return;
    }
    // From here on nothing can refuse the text, so the old counts may go.
    Clear(sAll, true, true, true, 0, 0);
    for (const Add& a : adds) {
        // Lines for the same counter add up. Unlike live counting, which stops at >FFFF, the sum
        // wraps: >FFFF and 2 leave 1, and the flag records it.
        if (a.set[a.index] + a.count > 0xFFFF) left.wrapped = true;
        a.set[a.index] = static_cast<std::uint16_t>(a.set[a.index] + a.count);
    }
    // Stored only on success; after a refused text the report stays empty, as it was reset at the
    // start.
    m_leftOut = left;
}
