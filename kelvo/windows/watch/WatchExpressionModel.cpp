// The Watch window's expressions and values: evaluating TI notation on either system,
// reading a value and writing typed input back (the display types' texts are in
// WatchTypesModel.cpp).
#include "kelvo/windows/watch/WatchModel.h"

#include "kelvo/common/Strings.h"
#include "kelvo/common/Types.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/VdpCard.h"
#include "platform/UserPrompt.h"

#include <algorithm>

namespace {

using strings::HexDigit;
using strings::IsHex;
// pos may equal the length of t, where the empty rest matches no word, but a larger pos makes
// compare throw.
bool At(const std::string& t, std::size_t pos, const char* word) { return t.compare(pos, std::char_traits<char>::length(word), word) == 0; }

// An operand's device as the block reads and writes number it, -1 when it has no block.
// They number the GROM devices from the p-code card (id 7) on.
int BlockDevice(int space, int device) {
    if (device < 0) return -1;
    // Device 0 passes unchanged in GROM space too; ids between it and the p-code card have no
    // block, so reads and writes there are refused.
    if (space == CWatchModel::kGrom && device != 0) return device < device::Pcode ? -1 : device::ToGromDevice(device);
    return device;
}

void SkipBlanks(const std::string& t, std::size_t& pos) {
    while (pos < t.size() && t[pos] == ' ') ++pos;
}

}  // namespace

// A leading "_" picks the console and "$" the simulation, and pos then skips that character.
// Without a prefix a bit of m_system decides, so the same row can change systems with that
// setting.
bool CWatchModel::ChooseSystem(const std::string& expression, std::size_t& pos) const {
    pos = 0;
    if (!expression.empty() && (expression[0] == '_' || expression[0] == '$')) {
        pos = 1;
        return expression[0] == '_';
    }
    return (m_app.m_system & 2) != 0;
}

bool CWatchModel::RemoteSelected() const { return (m_app.m_system & 2) != 0; }

int CWatchModel::EvalAddress(const std::string& text, std::size_t& pos, bool remote, int* kind, int* address,
                             int* device, int* page) {
    // With no result asked for, Eval runs in value mode and returns the word stored at the
    // operand; with at least one pointer given, the return value is the address.
    if (!kind && !address && !device && !page) return Eval(text, pos, remote, nullptr, 0);
    Operand op;
    const int r = Eval(text, pos, remote, &op, 0);
    // On an error the caller's variables stay as they were, though pos may have moved.
    if (r >= 0) {
        if (kind) *kind = op.kind;
        if (address) *address = op.address;
        if (device) *device = op.device;
        if (page) *page = op.page;
    }
    return r;
}

// The address part of an operand: "*" and an operand whose word is the address, or an
// optional "@" and a hexadecimal number; then an optional index.
int CWatchModel::NumberPart(const std::string& t, std::size_t& pos, bool remote, bool& indirect, int depth,
                            bool* valueFlag) {
    int a = 0;
    if (pos < t.size() && t[pos] == '*') {
        ++pos;
        // The null operand makes the nested Eval return the stored word: *R1 with >8300 in R1
        // gives address >8300.
        a = Eval(t, pos, remote, nullptr, depth + 1);
        if (a < 0) return a;
        indirect = true;
        // What "*" reaches is memory, as the TMS9900's indirect addressing.
        if (valueFlag) *valueFlag = false;
    } else {
        if (pos < t.size() && t[pos] == '@') {
            ++pos;
            if (valueFlag) *valueFlag = false;
        }
        // The ">" is optional, digits are hexadecimal either way. The mask keeps the last four, so
        // >12345 gives >2345; no digits at all give 0, not an error.
        if (pos < t.size() && t[pos] == '>') ++pos;
        while (pos < t.size() && IsHex(t[pos])) a = ((a << 4) | HexDigit(t[pos++])) & 0xFFFF;
    }
    if (pos < t.size() && t[pos] == '(') {
        ++pos;
        // The index is the word stored at the operand in parentheses: @2000(R1) with >0010 in R1
        // gives >2010. The sum wraps at 64K.
        const int index = Eval(t, pos, remote, nullptr, depth + 1);
        if (index < 0) return index;
        a = (a + index) & 0xFFFF;
        indirect = true;
        if (pos < t.size() && t[pos] == ')') ++pos;
    }
    return a;
}

// Reads one operand from pos and leaves pos behind it. With out it fills in the operand and
// returns its address; without out (value mode) it returns the word stored there, which is how "*"
// and an index get their numbers. Errors are negative and results stay within 0 to >FFFF, so
// callers need only test the sign. It recurses through NumberPart, which raises depth by one each
// time.
int CWatchModel::Eval(const std::string& t, std::size_t& pos, bool remote, Operand* out, int depth) {
    // Every "*", "(" and "[" nests once; a text of them alone must not run the stack out.
    if (depth > kMaxNesting) return rcSyntax;
    CRemoteSystem* console = remote ? m_app.Remote() : nullptr;
    // An empty text counts as 0 in both modes, and no memory is read for it.
    if (pos >= t.size()) {
        if (out) *out = Operand{kValue, 0, 0, -1};
        return 0;
    }
    if (t[pos] == '+' || t[pos] == '-' || t[pos] == '~') ++pos;

    // valueFlag stays true while nothing has named a place: 8300 is a number, @8300 a CPU address.
    // A register, space letter, page, device, "@" or "*" clears it.
    bool valueFlag = true, indirect = false;
    Operand op;
    // The console's registers (and the workspace R0 to R15 lie in) only once read from it.
    const bool registers = pos < t.size() && (t[pos] == 'R' || At(t, pos, "PC") || At(t, pos, "ST") || At(t, pos, "WS"));
    if (remote && console && registers && !console->KnowState()) return rcRemote;
    const std::uint16_t wp = remote ? (console ? console->m_wp : 0) : m_sim.m_wp;
    if (pos < t.size() && t[pos] == 'R') {
        if (pos + 1 >= t.size() || t[pos + 1] < '0' || t[pos + 1] > '9') return rcSyntax;
        int n = t[pos + 1] - '0';
        pos += 2;
        // A second digit is taken only up to R15, so R16 is R1 with the 6 left over. With the
        // workspace at >83E0, R12 lies at >83E0 + 24 = >83F8.
        if (n == 1 && pos < t.size() && t[pos] >= '0' && t[pos] <= '5') n = 10 + (t[pos++] - '0');
        op.address = (wp + 2 * n) & 0xFFFF;
        valueFlag = false;
        if (remote && !console) return rcRemote;
    } else if (At(t, pos, "PC") || At(t, pos, "ST") || At(t, pos, "WS") || At(t, pos, "GA") ||
               At(t, pos, "VS") || At(t, pos, "VA") || (At(t, pos, "VR") && pos + 2 < t.size() && t[pos + 2] >= '0' &&
                                                        t[pos + 2] <= '9')) {
        // Names that give a value have no memory space to be read in.
        if (!out) return rcSyntax;
        // These names win over the space letters tested further down: GA000 is GA with 000 left
        // over, while G>A000 is GROM address >A000.
        const std::string name = t.substr(pos, 2);
        pos += 2;
        int v = 0;
        if (name == "PC" || name == "ST" || name == "WS") {
            if (remote && !console) return rcRemote;
            if (name == "PC") v = remote ? console->m_pc : m_sim.m_pc;
            else if (name == "ST") v = remote ? console->m_st : m_sim.m_st;
            else v = wp;
        } else if (name == "GA") {
            if (remote) {
                v = console ? console->ReadGromAddress(-1) : -1;
                if (v < 0) return rcRemote;
            } else {
                int base = static_cast<int>(m_sim.ReadMemory(kGplBase, nullptr)), device = 0;
                v = m_sim.GetGromAddress(&base, &device, -1);
                if (v < 0) return rcNoData;
            }
        } else {
            // The VDP's status, address and registers can be had from the simulation only.
            if (remote) return rcRemote;
            if (!m_sim.m_vdp) return rcNoData;
            if (name == "VS") v = m_sim.m_vdp->m_status;
            else if (name == "VA") v = m_sim.m_vdp->m_address;
            else v = m_sim.m_vdp->m_regs[(t[pos++] - '0') & 7];
        }
        op.address = v & 0xFFFF;
    } else {
        if (pos < t.size()) {
            switch (t[pos]) {
            case 'G': op.kind = kGrom; break;
            case 'V': op.kind = kVdp; break;
            case 'U': op.kind = kCruIn; break;
            case 'W': op.kind = kCruOut; break;
            default: op.kind = -1; break;
            }
            // -1 marks that no space letter was found; CPU space is then assumed, but valueFlag is
            // kept so that a bare number can still be a plain value.
            if (op.kind >= 0) {
                ++pos;
                valueFlag = false;
            } else {
                op.kind = kCpu;
            }
        }
        int a = NumberPart(t, pos, remote, indirect, depth, &valueFlag);
        if (a < 0) return a;
        // The number before a colon turns out to be the page: 2:6000 is address >6000 in page 2.
        if (pos < t.size() && t[pos] == ':') {
            ++pos;
            op.page = a;
            valueFlag = false;
            a = NumberPart(t, pos, remote, indirect, depth, &valueFlag);
            if (a < 0) return a;
        }
        op.address = a;
    }

    if (pos < t.size() && t[pos] == '[') {
        ++pos;
        valueFlag = false;
        const std::size_t close = t.find(']', pos);
        // An id below 1, as for empty or unclosed brackets, sends the text on to be read as a CRU
        // base, such as [1100]. Names are looked up in the simulation for console operands too.
        const int id = close == std::string::npos || close == pos ? -1 : m_sim.DeviceFromName(t.substr(pos, close - pos));
        if (id >= 1) {
            op.device = id;
            pos = close;
        } else {
            bool ignored = false;
            const int base = NumberPart(t, pos, remote, ignored, depth, nullptr);
            if (base < 0) return base;
            op.device = remote ? (console ? console->FindDevice(base) : -1) : m_sim.DeviceFromCruBase(base);
        }
        if (pos < t.size() && t[pos] == ']') ++pos;
    }
    SkipBlanks(t, pos);

    if (out) {
        // A plain value replaces the assumed space. kIndirect is added on top of the kind, so code
        // that needs the space must mask it with 0xF.
        op.kind = valueFlag ? kValue : op.kind;
        if (indirect) op.kind += kIndirect;
        *out = op;
        return op.address;
    }
    // Value mode: the word stored at the operand.
    if (op.kind == kCruIn || op.kind == kCruOut) return rcSyntax;
    Bytes word;
    const int got = ReadMemory(remote, op, 2, word);
    if (got < 0) return got;
    return word[0] << 8 | word[1];
}

// Returns count or an error, never a shorter length: a partial block counts as a failure. The
// device is checked before the system, so rcNoData can come back for the console as well.
int CWatchModel::ReadMemory(bool remote, const Operand& op, int count, Bytes& out) {
    out.clear();
    const int space = op.kind & 0xF;
    const int device = BlockDevice(space, op.device);
    if (device < 0) return rcNoData;
    if (remote) {
        CRemoteSystem* console = m_app.Remote();
        if (!console) return rcRemote;
        const int got = console->ReadBlock(out, space, op.address, count, device, op.page);
        return got == count ? count : rcRemote;
    }
    const int got = m_sim.ReadDeviceMemory(out, space, op.address, count, device, op.page);
    return got == count ? count : rcNoData;
}

bool CWatchModel::WriteMemory(bool remote, const Operand& op, const Bytes& bytes, int count) {
    const int space = op.kind & 0xF;
    const int device = BlockDevice(space, op.device);
    // A count beyond the bytes at hand is refused here, before either system is asked to write.
    if (device < 0 || count > static_cast<int>(bytes.size())) return false;
    if (remote) {
        CRemoteSystem* console = m_app.Remote();
        return console && console->WriteBlock(bytes, space, op.address, count, device, op.page) == count;
    }
    return m_sim.WriteDeviceMemory(bytes, space, op.address, count, device, op.page) == count;
}

// Builds the key under which a named row lends its name to operands. Device and page count only
// for CPU and GROM addresses, and a missing device (-1) becomes 0. A plain value gets kNoKey, so
// its name is not lent.
std::uint32_t CWatchModel::TypedKey(const Operand& op) {
    const int device = op.device > 0 ? op.device : 0;
    const auto a = static_cast<std::uint16_t>(op.address);
    switch (op.kind & 0xF) {
    case kCpu: return TypedAddress::Cpu(a, device, op.page).raw;
    case kVdp: return TypedAddress::Vdp(a).raw;
    case kGrom: return TypedAddress::Grom(a, device, op.page).raw;
    case kCruIn: return TypedAddress::CruIn(a).raw;
    case kCruOut: return TypedAddress::CruOut(a).raw;
    default: return kNoKey;
    }
}

// remote is set even when the expression fails, because the system is chosen first; StoreInput
// uses it after such a failure.
int CWatchModel::Describe(const std::string& expression, bool& remote, Operand& op) {
    std::size_t pos = 0;
    remote = ChooseSystem(expression, pos);
    return Eval(expression, pos, remote, &op, 0);
}

int CWatchModel::ReadValue(const std::string& expression, Bytes& out, int count, std::uint32_t* key) {
    out.clear();
    bool remote = false;
    Operand op;
    const int r = Describe(expression, remote, op);
    if (r < 0) return r;
    // The key comes from the operand, not from the bytes read, so the caller has it even if the
    // read below fails.
    if (key) *key = TypedKey(op);
    const int kind = op.kind & 0xF;
    switch (kind) {
    case kCpu:
    case kVdp:
    case kGrom: return ReadMemory(remote, op, count, out);
    case kValue:
        // The number itself is the value, high byte first and two bytes long whatever count asks
        // for: PC at >6010 gives >60, >10.
        out = {static_cast<std::uint8_t>(op.address >> 8), static_cast<std::uint8_t>(op.address)};
        return 2;
    case kCruIn:
    case kCruOut: {
        const int n = std::clamp(count, 0, kMaxCruBits);
        std::uint32_t bits = 0;
        if (remote) {
            CRemoteSystem* console = m_app.Remote();
            // The console's output bits cannot be read back over the link.
            if (!console || kind == kCruOut) return rcRemote;
            // The link reads at most 31 bits at once: two halves, as on the simulation.
            const int low = console->CruRead(op.address, std::min(n, 16));
            // CRU addresses advance by 2 per bit, so the second half starts 16 * 2 = 32 further
            // on. Of 20 bits, 16 come from the first read and 4 from this one.
            const int high = n > 16 ? console->CruRead((op.address + 32) & 0xFFFF, n - 16) : 0;
            if (low < 0 || high < 0) return rcRemote;
            bits = static_cast<std::uint32_t>(low) | static_cast<std::uint32_t>(high) << 16;
        } else {
            // The devices answer 16 bits at most, as the CRU instructions take.
            const int side = kind == kCruOut ? 1 : 0;
            bits = static_cast<std::uint32_t>(m_sim.ReadCru(op.address, std::min(n, 16), side)) & 0xFFFF;
            if (n > 16)
                bits |= static_cast<std::uint32_t>(m_sim.ReadCru((op.address + 32) & 0xFFFF, n - 16, side)) << 16;
        }
        // The most significant byte goes out first: 20 bits make 3 bytes, the first holding the
        // top 4 bits. count was in bits, but the returned length is in bytes.
        const int bytes = (n + 7) / 8;
        for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        return bytes;
    }
    default: return rcSyntax;
    }
}

int CWatchModel::WriteValue(const std::string& expression, const Bytes& bytes, int count) {
    bool remote = false;
    Operand op;
    if (Describe(expression, remote, op) < 0) return -1;
    const int kind = op.kind & 0xF;
    switch (kind) {
    case kCpu:
    case kVdp:
    case kGrom: return WriteMemory(remote, op, bytes, count) ? count : -1;
    case kCruIn:
    case kCruOut: {
        // count is in bits here but in bytes for the memory spaces. It is cut to the bits
        // supplied, and empty input ends in -1.
        const int n = std::min({count, 8 * static_cast<int>(bytes.size()), kMaxCruBits});
        if (n <= 0) return -1;
        std::uint32_t value = 0;
        // The first byte is the most significant, matching ReadValue: 12 bits from >0A, >BC give
        // >0ABC.
        for (int i = 0; i < (n - 1) / 8 + 1; ++i) value = value << 8 | bytes[i];
        if (remote) {
            CRemoteSystem* console = m_app.Remote();
            // Input bits are the console's own: only its output bits can be set.
            if (!console || kind == kCruIn) return -1;
            if (console->CruWrite(op.address, value, n) < 0) return -1;
        } else {
            // Unlike the console, the simulation is offered input bits as well. The upper half is
            // tried only once the lower one was answered.
            const int side = kind == kCruOut ? 1 : 0;
            int answered = m_sim.WriteCru(op.address, static_cast<int>(value & 0xFFFF), std::min(n, 16), side);
            if (n > 16 && answered)
                answered = m_sim.WriteCru((op.address + 32) & 0xFFFF, static_cast<int>(value >> 16), n - 16, side);
            // No device took the bits: saying so beats pretending they were written.
            if (answered == 0) return -1;
        }
        return (n + 7) / 8;
    }
    default:
        // A plain value has nowhere to be written.
        return -1;
    }
}

const char* CWatchModel::ErrorText(int result) {
    switch (result) {
    case rcNoData: return "- no data -";
    case rcSyntax: return "- syntax error -";
    case rcRemote: return "- remote system error -";
    default: return "";
    }
}

// FormatValue gets the length actually read, not size: a CRU row's size is in bits, and a plain
// value has two bytes whatever the size. An error turns into the cell's text, so RefreshRow marks
// the row when a value gives way to an error.
std::string CWatchModel::ValueText(const std::string& expression, int type, int size) {
    Bytes bytes;
    const int got = ReadValue(expression, bytes, size);
    if (got < 0) return ErrorText(got);
    return FormatValue(bytes, type, got);
}

// Parses the text by the row's display type, writes it and reads the place back. Returns the size
// in force, in bits for a CRU row, or 0 when the row does not exist or the user cancels. With
// rowLess the row keeps its spec and value.
int CWatchModel::StoreInput(int row, const std::string& text, bool rowLess) {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return 0;
    const std::string expression = m_rows[row].address;
    const std::string oldValue = m_rows[row].value;
    int type = 0, size = 0, use = 0;
    ReadSpec(m_rows[row].spec, type, size, use);
    const Bytes bytes = ParseInput(text, type);
    int count = static_cast<int>(bytes.size());
    // A CRU row counts bits, whatever the expression begins with.
    bool remote = false;
    Operand op;
    const bool cru = Describe(expression, remote, op) >= 0 && ((op.kind & 0xF) == kCruIn || (op.kind & 0xF) == kCruOut);
    if (cru) count *= 8;
    // Shorter input is written without a question, at its own length. With size 2 and three bytes
    // typed, Yes makes the size 3 and No writes the first two bytes.
    if (count > size) {
        switch (plat::Prompt().Ask("Input larger than specified size. Adjust size?", "Kelvo",
                                   plat::PromptButtons::YesNoCancel, plat::PromptIcon::Question)) {
        case plat::PromptAnswer::Yes:
            // The row's display spec keeps the size in a byte, and CRU rows carry 32 bits.
            size = std::min(count, cru ? kMaxCruBits : kMaxSize);
            count = size;
            break;
        case plat::PromptAnswer::No: count = size; break;
        default: return 0;
        }
        if (!rowLess) m_rows[row].spec = MakeSpec(type, size, use);
    }
    if (WriteValue(expression, bytes, count) < 0) {
        // Said for a console that did not answer too: the one word on it.
        if (remote && m_app.Remote()) m_app.Remote()->Link().NoteStopTold();
        plat::Prompt().Tell("Writing failed", "Kelvo", plat::PromptIcon::Warning);
    } else {
        // The old value is the one the row showed before the write, not one read again from the
        // target.
        m_app.m_traceLog.LogModified(expression, oldValue, text);
        m_app.m_patchLog.LogModified(expression, oldValue, text);
    }
    // Read back after a failed write too, so the row shows what the place gives rather than the
    // typed text. Keeping it in the row lets the next RefreshRow compare against it, so the user's
    // own change gets no mark.
    const std::string now = ValueText(expression, type, size);
    if (!rowLess) m_rows[row].value = now;
    return size;
}
