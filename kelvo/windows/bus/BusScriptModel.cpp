// The Bus window's stimulus script: one call runs from the current row through keyword
// rows until a frame is sent, a WAIT fails, a STOP halts or (in step mode) one row was
// acted on.
#include "kelvo/windows/bus/BusModel.h"
#include "kelvo/windows/bus/BusText.h"

#include "kelvo/target/Rs232Card.h"
#include "kelvo/target/UsbDcChip.h"

#include <algorithm>
#include <vector>

namespace {

using bus_text::Has;
using bus_text::Hex2;
using bus_text::Upper;


// Interprets the "When" column as a small structured language over the shown rows. KindOf sorts a
// row by the keyword it contains, Condition compares the row's cells with what the devices last
// did, and RunScript moves m_currentRow accordingly, finding the ends of blocks by scanning the
// rows each time. Position, call stack, tested ELSEIF and last frame time are members, so a later
// call picks up where this one left off. Rows without a keyword are frames, handed to the sender
// of their tab.
enum Kind { kWait, kWhile, kLoop, kRepeat, kUntil, kFor, kNext, kEndif, kIf, kElse, kStop, kGosub, kReturn, kSub, kFrame };
// One word per Kind before kFrame, in the same order. The order also settles overlaps: ENDIF is
// found before IF, GOSUB before SUB, and ELSEIF counts as IF because that comes before ELSE.
const char* const kKeywords[] = {"WAIT", "WHILE", "LOOP", "REPEAT", "UNTIL", "FOR", "NEXT",
                                 "ENDIF", "IF", "ELSE", "STOP", "GOSUB", "RETURN", "SUB"};

// The kind of an upper-cased "When" text; "SUBEND" goes with RETURN.
Kind KindOf(const std::string& when) {
    for (int k = 0; k < kFrame; ++k) {
        // SUBEND contains SUB, so it has to be caught before the search gets to that word.
        if (k == kReturn && Has(when, "SUBEND")) return kReturn;
        if (Has(when, kKeywords[k])) return static_cast<Kind>(k);
    }
    return kFrame;
}
bool IsSubHead(const std::string& w) { return Has(w, "SUB") && !Has(w, "GOSUB") && !Has(w, "SUBEND"); }


}  // namespace

// The row's cells serve as patterns: a number cell that is empty or unreadable, or a PID cell
// without a known word, matches anything. All cells must match for the condition to hold.
bool CBusModel::Condition(int row) {
    switch (m_tab) {
    case BusFile::tUsbDc: {
        int address = 0, endpoint = 0, token = 0, data = 0, handshake = 0, length = 0;
        std::vector<std::uint8_t> bytes(1024);
        if (CUsbDcChip* dc = m_devices.UsbDc())
            dc->HostLastPacket(address, endpoint, token, data, handshake, length, bytes.data());
        auto number = [&](int column, int value) {
            const int pattern = Number(Cell(row, column), 4);
            return pattern == -1 || pattern == value;
        };
        auto pid = [&](int column, int value) {
            const int pattern = PidValue(Cell(row, column));
            return pattern == 0 || pattern == value;
        };
        if (!number(cDev, address) || !number(cEp, endpoint) || !pid(cPid1, token) || !pid(cPid2, data) ||
            !pid(cPid3, handshake) || !number(cSize, length))
            return false;
        // The payload is compared as a beginning: "12 34" matches a packet of 12 34 56, while a
        // pattern longer than the packet fails.
        if (Cell(row, cPayload).empty()) return true;
        std::vector<std::uint8_t> want(1024);
        const int n = ParseHexBytes(Cell(row, cPayload), want.data(), 1023);
        if (n > length) return false;
        for (int i = 0; i < n; ++i)
            if (want[static_cast<std::size_t>(i)] != bytes[static_cast<std::size_t>(i)]) return false;
        return true;
    }
    case BusFile::tUsbHc:
        // Nothing to look at on the host controller's side: its conditions hold.
        return true;
    case BusFile::tPio: {
        int data = -1, hout = 0, sout = 0, hin = 0, sin = 0;
        CRS232Card* card = m_devices.Rs232();
        if (card) card->GetPioLines(data, hout, sout, &hin, &sin);
        if (!MatchLine(row, cHout, hout) || !MatchLine(row, cHin, hin) || !MatchLine(row, cSout, sout) ||
            !MatchLine(row, cSin, sin))
            return false;
        const int pattern = Number(Cell(row, cPio), 4);
        return pattern == -1 || pattern == data;
    }
    default: {
        const int port = m_tab == BusFile::tRs232a ? 1 : 2;
        int ch = -1, rts = 0, cts = 0, dtr = 0;
        // The waiting character is taken before the cells are compared, so a test that fails on a
        // line cell has used it up too.
        if (CRS232Card* card = m_devices.Rs232()) card->TakeTransmitted(port, &ch, &rts, &cts, &dtr);
        if (!MatchLine(row, cCts, cts) || !MatchLine(row, cDcd, rts) || !MatchLine(row, cDtr, dtr)) return false;
        const int pattern = Number(Cell(row, cData), 4);
        return pattern == -1 || pattern == ch;
    }
    }
}

// Brings results of a subroutine back to the row that called it. The label in the RETURN row's
// "Dir" cell picks the first row whose "When" contains it, and that row's cells are copied into
// the calling cells that hold "=".
void CBusModel::RefreshResults(int returnRow) {
    const std::string label = Cell(returnRow, cDir);
    // A RETURN without a label refreshes nothing.
    if (label.empty()) return;
    int source = -1;
    for (int r = 0; r < RowCount() && source < 0; ++r)
        if (Has(Cell(r, cWhen), label.c_str())) source = r;
    // Relies on RunScript having already moved the current row to the one after the GOSUB.
    const int calling = m_currentRow - 1;
    if (source < 0 || !HasRow(calling)) return;
    for (int c = 3; c <= 8; ++c) {
        std::string& cell = Cell(calling, c);
        const std::size_t e = cell.find('=');
        if (e == std::string::npos) continue;
        const std::size_t bar = cell.find('|', e);
        // The cell collects a value per call; a source row that is the calling row itself
        // would double it at every call, so a cell stops collecting at kMaxResultCell
        // characters rather than take the machine's memory.
        const std::string value = Cell(source, c);
        // With a bar the values collect in front of it: "=|" takes 12 and then 34 to become
        // "=1234|". Without one the text after "=" is replaced each time.
        if (bar != std::string::npos) {
            if (cell.size() + value.size() <= kMaxResultCell) cell.insert(bar, value);
        } else {
            // The inner minimum keeps the subtraction of unsigned sizes from wrapping when "="
            // stands at or past the limit.
            cell = cell.substr(0, e + 1) + value.substr(0, kMaxResultCell - std::min(kMaxResultCell, e + 1));
        }
    }
}

void CBusModel::RunScript(bool step) {
    const int start = m_currentRow;
    const int rows = RowCount();
    // A list that was emptied leaves the current row at -1; with rows in it again the script
    // begins at the top.
    if (m_currentRow < 0 && rows > 0) m_currentRow = 0;
    // A row reached a second time in one call ends it: a loop without frames or failing
    // waits would otherwise never give the program back.
    std::vector<bool> reached(static_cast<std::size_t>(rows), false);
    // Finds the row that closes the block opened at from, or -1. The depth starts at 1 for that
    // block: for a WHILE at row 2 with another at 4 and LOOPs at 6 and 8, it goes to 2, back to 1
    // and reaches 0 at row 8. The closing test comes first, so a text that fits both closes.
    auto searchForward = [this, rows](int from, auto adds, auto takes) {
        int depth = 1;
        for (int r = from + 1; r < rows; ++r) {
            const std::string w = Upper(Cell(r, cWhen));
            if (takes(w)) {
                if (--depth == 0) return r;
            } else if (adds(w)) {
                ++depth;
            }
        }
        return -1;
    };
    // The mirror image for closing rows, except that a missing opening row gives 0 and so sends
    // the script to the top.
    auto searchBackward = [this](int from, auto adds, auto takes) {
        int depth = 1;
        for (int r = from - 1; r >= 0; --r) {
            const std::string w = Upper(Cell(r, cWhen));
            if (takes(w)) {
                if (--depth == 0) return r;
            } else if (adds(w)) {
                ++depth;
            }
        }
        return 0;
    };
    while (m_currentRow >= 0 && m_currentRow < rows) {
        const int row = m_currentRow;
        if (reached[static_cast<std::size_t>(row)]) break;
        reached[static_cast<std::size_t>(row)] = true;
        // The mark holds for the very next row handled and is dropped at once, so it cannot turn a
        // later arrival at an ELSEIF into a test.
        const bool testElseIf = m_testedElseIf == row;
        m_testedElseIf = -1;
        // Inside a subroutine a cell with "%" is a parameter: it takes the calling row's text in
        // the same column up to any "=", so "41=7" there gives "41%" here. The "%" is put back so
        // that the next call fills it again. This must come before the row is tested or sent.
        if (m_callDepth > 0) {
            const int calling = m_returnRows[static_cast<std::size_t>(m_callDepth - 1)];
            for (int c = 3; c <= 8; ++c) {
                std::string& cell = Cell(row, c);
                if (cell.find('%') == std::string::npos) continue;
                std::string value = HasRow(calling) ? Cell(calling, c) : std::string();
                value = value.substr(0, value.find('='));
                cell = value + "%";
            }
        }
        const std::string when = Upper(Cell(row, cWhen));
        Kind kind = KindOf(when);
        // An ELSEIF run into from the end of the branch above closes the block as ELSE does.
        if (kind == kIf && Has(when, "ELSEIF") && !testElseIf) kind = kElse;
        // Only the rows that test something take the serial port's waiting character.
        bool condition = false;
        if (kind == kWait || kind == kWhile || kind == kUntil || kind == kIf) {
            condition = Condition(row);
            // Turned round here once for all four testing keywords.
            if (Has(when, "!")) condition = !condition;
        }
        bool goOn = !step;
        switch (kind) {
        case kWait:
            // The row stays current, so the next call tests it again.
            if (!condition) goOn = false;
            else ++m_currentRow;
            break;
        case kWhile:
            if (condition) {
                ++m_currentRow;
            } else {
                const int r = searchForward(
                    row, [](const std::string& w) { return Has(w, "WHILE"); },
                    [](const std::string& w) { return Has(w, "LOOP"); });
                // Without a LOOP the script goes past its last row and ends.
                m_currentRow = r < 0 ? rows : r + 1;
            }
            break;
        case kLoop:
            // Goes back to the WHILE row itself, which tests again. If this call has already been
            // there, it ends and the next call does the test.
            m_currentRow = searchBackward(
                row, [](const std::string& w) { return Has(w, "LOOP"); },
                [](const std::string& w) { return Has(w, "WHILE"); });
            break;
        case kRepeat: ++m_currentRow; break;
        case kUntil:
            if (condition) {
                ++m_currentRow;
            } else {
                m_currentRow = searchBackward(
                    row, [](const std::string& w) { return Has(w, "UNTIL"); },
                    [](const std::string& w) { return Has(w, "REPEAT"); });
                // Even in step mode a false UNTIL goes on, so that a single step also passes the
                // REPEAT row.
                goOn = true;
            }
            break;
        case kFor: {
            // The "Dir" cell is the running counter. With "FOR 3" and 3 in the cell, the body is
            // entered three times, leaving 2, 1 and 0; the next arrival finds 0, refills the cell
            // with 3 and jumps past NEXT, ready for another use of the loop.
            const int counter = Number(Cell(row, cDir), 4);
            if (counter > 0) {
                Cell(row, cDir) = Hex2(counter - 1);
                ++m_currentRow;
                break;
            }
            // KindOf found FOR in this text, so the search here cannot fail.
            const int count = Number(when.substr(when.find("FOR") + 3), 4);
            if (count >= 0) Cell(row, cDir) = Hex2(count);
            if (counter < 0) {
                ++m_currentRow;
            } else {
                const int r = searchForward(
                    row, [](const std::string& w) { return Has(w, "FOR"); },
                    [](const std::string& w) { return Has(w, "NEXT"); });
                m_currentRow = r < 0 ? rows : r + 1;
            }
            break;
        }
        case kNext:
            m_currentRow = searchBackward(
                row, [](const std::string& w) { return Has(w, "NEXT"); },
                [](const std::string& w) { return Has(w, "FOR"); });
            break;
        case kEndif: ++m_currentRow; break;
        case kIf:
            if (condition) {
                ++m_currentRow;
            } else {
                int depth = 1, found = -1;
                for (int r = row + 1; r < rows && found < 0; ++r) {
                    const std::string w = Upper(Cell(r, cWhen));
                    // Each of these words contains a later one, so the order must stay: ENDIF
                    // closes a level, ELSE covers ELSEIF and counts only at the level of this IF,
                    // and what is left with IF opens a nested block.
                    if (Has(w, "ENDIF")) {
                        if (--depth == 0) found = r;
                    } else if (Has(w, "ELSE")) {
                        if (depth == 1) found = r;
                    } else if (Has(w, "IF")) {
                        ++depth;
                    }
                }
                if (found < 0) {
                    m_currentRow = rows;
                } else if (Has(Upper(Cell(found, cWhen)), "ELSEIF")) {
                    // An ELSEIF becomes the current row and is marked to be tested; for a plain
                    // ELSE or ENDIF the script goes on behind it.
                    m_currentRow = found;
                    m_testedElseIf = found;
                } else {
                    m_currentRow = found + 1;
                }
            }
            break;
        case kElse: {
            // Reached from the end of a branch that ran, so everything up to the matching ENDIF is
            // skipped. ENDIF and ELSEIF must not count as openings although both contain IF.
            const int r = searchForward(
                row, [](const std::string& w) { return Has(w, "IF") && !Has(w, "ENDIF") && !Has(w, "ELSEIF"); },
                [](const std::string& w) { return Has(w, "ENDIF"); });
            m_currentRow = r < 0 ? rows : r + 1;
            break;
        }
        case kStop:
            // A running script stays on the STOP row and halts there again at every call; a single
            // step gets past it.
            if (step) ++m_currentRow;
            goOn = false;
            break;
        case kGosub: {
            const std::string& name = Cell(row, cDir);
            int sub = -1;
            for (int r = 0; r < rows && sub < 0; ++r)
                if (IsSubHead(Upper(Cell(r, cWhen))) && Cell(r, cDir) == name) sub = r;
            // A name without a subroutine makes the GOSUB do nothing.
            if (sub < 0) {
                ++m_currentRow;
                break;
            }
            m_returnRows[static_cast<std::size_t>(m_callDepth)] = row;
            // The depth stays at 15 at most, which keeps the index inside the 16 slots; calls
            // nested deeper are not counted.
            if (m_callDepth < 15) ++m_callDepth;
            // Enters behind the SUB row, because running that row would skip the body.
            m_currentRow = sub + 1;
            break;
        }
        case kReturn:
            // Outside any call a RETURN simply goes on to the next row.
            if (m_callDepth > 0) {
                --m_callDepth;
                m_currentRow = m_returnRows[static_cast<std::size_t>(m_callDepth)];
            }
            // Moves past the GOSUB and has to come before RefreshResults, which finds the calling
            // row as the one just before the current.
            ++m_currentRow;
            RefreshResults(row);
            break;
        case kSub: {
            // Running into a subroutine from above skips it, so its body is entered only by a
            // GOSUB or by placing the script inside it.
            const int r = searchForward(
                row, [](const std::string& w) { return IsSubHead(w); },
                [](const std::string& w) { return Has(w, "SUBEND"); });
            m_currentRow = r < 0 ? rows : r + 1;
            break;
        }
        case kFrame: {
            const int delay = Number(when, 4);
            if (delay != -1 && !step) {
                // A delay of 5 means 5,000,000 ns with "MS" in the text and 5,000 ns without,
                // measured from the last frame. Until it is over the row stays current and later
                // calls try again; a step sends at once.
                const std::uint64_t ns = static_cast<std::uint64_t>(delay) * (Has(when, "MS") ? 1000000u : 1000u);
                if (m_devices.NowNs() - m_lastFrameNs < ns) {
                    goOn = false;
                    break;
                }
            }
            switch (m_tab) {
            case BusFile::tUsbDc: SendUsbFrame(); break;
            case BusFile::tPio: SendPioFrame(); break;
            case BusFile::tRs232a: SendSerialFrame(1); break;
            case BusFile::tRs232b: SendSerialFrame(2); break;
            default: SetLastFrameTime(); break;
            }
            // Only after sending, since the senders read and fill the current row.
            ++m_currentRow;
            goOn = false;
            break;
        }
        }
        if (!goOn) break;
    }
    // Cleared before marking, so that the marker survives when the script is still on the row it
    // started from.
    if (HasRow(start)) Cell(start, cMarker).clear();
    MarkCurrent();
    if (m_onCallEnd) m_onCallEnd();
}
