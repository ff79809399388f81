/*
 * Replays the lines of a trace log on a simulator, forward to redo what they record or backward to
 * undo it. ReplayTraceLines walks the lines in the direction asked, ScanTraceLine turns each into
 * at most one write, picking the new or the old value by that direction, and ApplyTraceWrite
 * carries it out on the simulator.
 */
#include "kelvo/windows/trace/TraceReplayModel.h"

#include "kelvo/target/Simulator.h"

#include <optional>

namespace kelvo {

namespace {

constexpr std::size_t kLineRead = 255;  // what the window reads of a line

// The numbers of a line, read from just after its beginning: ">", "=", "(", ")", "-" and
// blanks are passed over, then hexadecimal digits are a number.
class Scanner {
public:
    Scanner(std::string_view line, std::size_t from) : m_line(line), m_pos(from) {}
    // Stops before a character that is neither skipped nor a digit, so ScanTraceLine can test it
    // with Next.
    std::optional<int> Number(int base = 16) {
        while (m_pos < m_line.size() && Skipped(m_line[m_pos])) ++m_pos;
        int value = 0;
        std::size_t digits = 0;
        for (; m_pos < m_line.size(); ++m_pos, ++digits) {
            const int d = Digit(m_line[m_pos]);
            if (d < 0 || d >= base) break;
            // Digits past the eighth are consumed but not added, so they are not taken for the
            // next number.
            if (digits < 8) value = value * base + d;
        }
        if (digits == 0) return std::nullopt;
        return value;
    }
    // Takes c only when it is the very next character; blanks are not passed over.
    bool Next(char c) {
        if (m_pos < m_line.size() && m_line[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

private:
    static bool Skipped(char c) {
        return c == '>' || c == '=' || c == '(' || c == ')' || c == '-' || c == ' ';
    }
    static int Digit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    }
    std::string_view m_line;
    std::size_t m_pos;
};

struct Form {
    const char* prefix;
    TraceWrite::Kind kind;
};
// Tested in this order: the longer beginnings first.
const Form kForms[] = {
    {"G>", TraceWrite::GromAddress}, {"G@", TraceWrite::GromByte}, {"V@", TraceWrite::VdpByte},
    {"W@", TraceWrite::CruBits},     {"@", TraceWrite::CpuWord},   {">", TraceWrite::Pc},
};

}  // namespace

// In "@>8300w=1234->5678" the address is 0x8300, the w marks a write, and the value is 0x5678
// forward and 0x1234 backward.
TraceWrite ScanTraceLine(std::string_view line, bool forward) {
    line = line.substr(0, kLineRead);
    for (const Form& f : kForms) {
        const std::string_view prefix = f.prefix;
        if (line.substr(0, prefix.size()) != prefix) continue;
        Scanner scan(line, prefix.size());
        const std::optional<int> address = scan.Number();
        if (!address) return {};
        TraceWrite w{f.kind, *address, 0, 0};
        switch (f.kind) {
        // These lines name one address, used in both directions, so after a backward replay the
        // first such line in the log decides where the simulator stands.
        case TraceWrite::Pc:
        case TraceWrite::GromAddress:
            return w;
        case TraceWrite::CruBits: {
            const std::optional<int> old = scan.Number();
            const std::optional<int> now = scan.Number();
            // The log writes the bit count in decimal: "(16 bits)".
            const std::optional<int> bits = scan.Number(10);
            // The write needs both values and a count from 1 to 16, whichever direction is asked.
            if (!old || !now || !bits || *bits < 1 || *bits > 16) return {};
            w.value = forward ? *now : *old;
            w.bits = *bits;
            return w;
        }
        default: {
            if (!scan.Next('w')) return {};  // a read
            const std::optional<int> first = scan.Number();
            const std::optional<int> second = first ? scan.Number() : std::nullopt;
            if (!first) return {};
            // "= old -> new"; a single value is the one written, which only Forward writes.
            if (second) w.value = forward ? *second : *first;
            else if (forward) w.value = *first;
            else return {};
            return w;
        }
        }
    }
    return {};
}

void ApplyTraceWrite(CSimulator& sim, const TraceWrite& w) {
    switch (w.kind) {
    case TraceWrite::Pc:
        sim.m_pc = static_cast<std::uint16_t>(w.address);
        break;
    case TraceWrite::GromAddress:
        sim.SetGromAddress(w.address, -1);  // the port whose base the console keeps at >83FA
        break;
    case TraceWrite::CpuWord: {
        // The high byte goes first: 0x1234 is written as 0x12, 0x34.
        const ByteString word = {static_cast<std::uint8_t>(w.value >> 8), static_cast<std::uint8_t>(w.value)};
        sim.WriteDeviceMemory(word, spaceCpu, w.address & 0xFFFF, 2, 0, -1);
        break;
    }
    case TraceWrite::GromByte:
    case TraceWrite::VdpByte: {
        const ByteString byte = {static_cast<std::uint8_t>(w.value)};
        sim.WriteDeviceMemory(byte, w.kind == TraceWrite::GromByte ? spaceGrom : spaceVdp,
                              w.address & 0xFFFF, 1, 0, -1);
        break;
    }
    case TraceWrite::CruBits:
        sim.WriteCru(w.address, w.value, w.bits, 1);
        break;
    case TraceWrite::None:
        break;
    }
}

void ReplayTraceLines(CSimulator& sim, const std::vector<std::string>& lines, bool forward) {
    if (forward) {
        for (const std::string& l : lines) ApplyTraceWrite(sim, ScanTraceLine(l, true));
    } else {
        // The newest line must go first: when one line changes a byte from 1 to 2 and a later one
        // from 2 to 3, writing 2 and then 1 ends on the value from before both.
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) ApplyTraceWrite(sim, ScanTraceLine(*it, false));
    }
}

}  // namespace kelvo
