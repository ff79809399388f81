// The frames the Bus window's rows send to the simulated devices (USB, PIO and the serial
// ports) and the cells that show what came back.
#include "kelvo/windows/bus/BusModel.h"
#include "kelvo/windows/bus/BusText.h"

#include "kelvo/target/Rs232Card.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/UsbDcChip.h"
#include "kelvo/target/UsbsmCard.h"

#include <algorithm>

// Turns the current row's cells into calls on the simulated devices and writes what comes back
// into the same row. Each sender stamps the frame time first, then gives up quietly when there is
// no current row or no device, so a frame that could not be sent still restarts the script's
// delay. The senders work on m_currentRow and leave it where it is; RunScript moves it on
// afterwards. The word, hex and line-level parsing here also serves the script's conditions.
std::uint64_t CSimBusDevices::NowNs() const { return static_cast<std::uint64_t>(m_sim.m_timeNs); }

CUsbDcChip* CSimBusDevices::UsbDc() {
    // The cast gives null for an empty slot as well as for another kind of card, so callers must
    // test the result. The pointer leads into the card itself and is good only as long as the card
    // lives.
    auto* card = dynamic_cast<CUsbsmCard*>(m_sim.m_usbsm);
    return card ? &card->m_usbDc : nullptr;
}

CRS232Card* CSimBusDevices::Rs232() { return dynamic_cast<CRS232Card*>(m_sim.m_rs232); }

namespace {

using bus_text::Has;
using bus_text::Hex2;
using bus_text::Upper;

// A line cell of a write row: 0 clears, 1 sets, -2 toggles, -1 keeps.
int Level(const std::string& cell) {
    // Low is looked for first, so a cell holding both digits, such as "10", clears the line.
    if (Has(cell, "L") || Has(cell, "0")) return 0;
    if (Has(cell, "H") || Has(cell, "1")) return 1;
    if (Has(cell, "T")) return -2;
    return -1;
}
const char* LevelWord(int state) { return state ? "High" : "Low"; }

}  // namespace

int CBusModel::ParseHexBytes(const std::string& text, std::uint8_t* buffer, int maximum) {
    // The added blank completes a lone last digit: "123" is stored as 12 and 03.
    const std::string t = text + " ";
    int stored = 0, pending = 0, value = 0;
    for (char ch : t) {
        if (stored >= maximum) break;
        const int d = strings::HexDigit(ch);
        // Non-digits are skipped only between bytes. After one digit the next character ends the
        // byte whatever it is, so "1 2A" gives 01 and 2A.
        if (pending == 0 && d < 0) continue;
        if (d >= 0) value = (value << 4) | d;
        if (++pending == 2) {
            buffer[stored++] = static_cast<std::uint8_t>(value);
            pending = value = 0;
        }
    }
    return stored;
}

namespace {
// Indexed by the PID value that kPidWords gives, so the two tables must agree.
const char* const kPidNames[16] = {"??",  "OUT",   "ACK", "DATA0", "Ping",  "SOF",   "NYET",  "DATA2",
                                   "Split", "IN", "NAK", "DATA1", "ERR", "SETUP", "STALL", "MDATA"};
struct PidWord {
    const char* word;
    int value;
};
// The first word contained in the text wins, so "PING" has to stand before "IN", which it
// contains.
const PidWord kPidWords[] = {{"OUT", 1},   {"ACK", 2},   {"DATA0", 3}, {"PING", 4},  {"SOF", 5},
                             {"NYET", 6},  {"DATA2", 7}, {"SPLIT", 8}, {"IN", 9},    {"NAK", 10},
                             {"DATA1", 11}, {"ERR", 12}, {"PRE", 12},  {"SETUP", 13}, {"STALL", 14},
                             {"MDATA", 15}};
}  // namespace

std::string CBusModel::PidName(int value) { return value >= 1 && value <= 15 ? kPidNames[value] : "??"; }

// Gives 0 when no word is found, which Condition takes as "any PID".
int CBusModel::PidValue(const std::string& text) {
    const std::string up = Upper(text);
    for (const PidWord& w : kPidWords)
        if (Has(up, w.word)) return w.value;
    return 0;
}

void CBusModel::SendUsbFrame() {
    SetLastFrameTime();
    if (!HasRow(m_currentRow)) return;
    const int row = m_currentRow;
    Cell(row, cMarker).clear();
    CUsbDcChip* dc = m_devices.UsbDc();
    if (!dc) return;
    // An empty or unreadable number comes back as -1 and falls to device 0 or endpoint 0, as does
    // an endpoint above 14.
    int dev = Number(Cell(row, cDev), 4);
    if (dev < 0) dev = 0;
    int ep = Number(Cell(row, cEp), 4);
    if (ep < 0 || ep > 14) ep = 0;
    const int pid1 = PidValue(Cell(row, cPid1));
    const int pid2 = PidValue(Cell(row, cPid2));
    const int pid3 = PidValue(Cell(row, cPid3));
    // Suspend, wake up and reset have no PID value, so they are told apart by their text before
    // the PID branches.
    const std::string token = Upper(Cell(row, cPid1));
    const bool write = Has(Cell(row, cDir), "W");
    const int payload = Number(Cell(row, cPayload), 4);
    if (Has(token, "SUS")) {
        dc->HostBusEvent(dev, ep, 256);
    } else if (Has(token, "WAK")) {
        dc->WakeUp(1);
    } else if (Has(token, "RESE")) {
        dc->Reset(-1);
    } else if (pid1 == 5) {
        dc->HostSof(5, payload);
    } else if (pid1 == 12) {
        // Endpoint 0 has two indexes, 0 for writing and 1 for reading, which moves the others up
        // by one: endpoint 3 is index 4. MemoryPage counts the same way.
        const int index = ep == 0 ? (write ? 0 : 1) : ep + 1;
        if (payload != -1) dc->HostBusEvent(dev, index, payload);
    } else if (pid1 == 9) {
        dc->HostToken(9, dev, ep);
        std::vector<std::uint8_t> buffer(1024);
        int pid = pid2, count = 0;
        dc->HostData(pid, count, buffer.data());
        // The count comes back from the device, so it is held to the buffer's size before the loop
        // reads that many bytes.
        count = std::clamp(count, 0, 1024);
        std::string bytes;
        for (int i = 0; i < count; ++i) bytes += Hex2(buffer[static_cast<std::size_t>(i)]) + " ";
        Cell(row, cPayload) = bytes;
        Cell(row, cSize) = Hex2(count);
        Cell(row, cPid2) = PidName(pid);
        // An error in PID3 replaces the handshake. The payload number was read before the received
        // bytes overwrote the cell.
        if (pid3 == 12) {
            dc->HostBusEvent(dev, ep + 1, payload);
        } else {
            int handshake = pid3;
            dc->HostHandshake(handshake);
        }
    } else if (pid1 == 1 || pid1 == 13) {
        dc->HostToken(pid1, dev, ep);
        // An error here stands in for the data packet only; the handshake is still fetched below.
        if (pid2 == 12) {
            dc->HostBusEvent(dev, ep == 0 ? 0 : ep + 1, payload);
        } else {
            std::vector<std::uint8_t> buffer(1024);
            int count = ParseHexBytes(Cell(row, cPayload), buffer.data(), 1023);
            int pid = pid2;
            dc->HostData(pid, count, buffer.data());
        }
        int handshake = 0;
        dc->HostHandshake(handshake);
        Cell(row, cPid3) = PidName(handshake);
    }
}

// New values collect in front of the bar: "11 |22" with 33 becomes "11 33 |22". Without a bar the
// value replaces the cell.
std::string CBusModel::ReadIntoCell(const std::string& cell, const std::string& value) const {
    const std::size_t bar = cell.find('|');
    if (bar == std::string::npos) return value;
    return cell.substr(0, bar) + value + " " + cell.substr(bar);
}

// Moves the first value behind the bar to its front and returns all the text that stood behind it.
// "|41 42" returns "41 42" and leaves " 41| 42 ", so the next pass starts at 42.
std::string CBusModel::TakeValueText(std::string& cell) const {
    const std::size_t bar = cell.find('|');
    if (bar == std::string::npos) return cell;
    const std::string value = cell.substr(bar + 1);
    std::string rest = value + " ";
    rest.erase(0, rest.find_first_not_of(' '));
    // With no value left behind the bar the cell stays as it is: a script that writes on
    // would otherwise add a blank to it at every pass.
    if (rest.empty()) return value;
    const std::size_t q = rest.find(' ');
    cell = cell.substr(0, bar) + " " + rest.substr(0, q) + "|" + rest.substr(q);
    return value;
}

void CBusModel::SendPioFrame() {
    SetLastFrameTime();
    if (!HasRow(m_currentRow)) return;
    const int row = m_currentRow;
    CRS232Card* card = m_devices.Rs232();
    if (!card) return;
    // A direction without a "W", an empty one included, reads.
    if (!Has(Cell(row, cDir), "W")) {
        int data = -1, hout = 0, sout = 0;
        card->GetPioLines(data, hout, sout);
        Cell(row, cPio) = ReadIntoCell(Cell(row, cPio), Hex2(data & 0xFFFF));
        Cell(row, cHout) = LevelWord(hout);
        Cell(row, cSout) = LevelWord(sout);
    } else {
        const std::string value = TakeValueText(Cell(row, cPio));
        card->SetPioLines(Number(value, 2), Level(Cell(row, cHin)), Level(Cell(row, cSin)));
    }
}

void CBusModel::SendSerialFrame(int port) {
    SetLastFrameTime();
    if (!HasRow(m_currentRow)) return;
    const int row = m_currentRow;
    CRS232Card* card = m_devices.Rs232();
    if (!card) return;
    const std::string dir = Upper(Cell(row, cDir));
    // The error direction is tested first, as it would otherwise count as a read for want of a
    // "W".
    if (Has(dir, "ER")) {
        const int bits = Number(Cell(row, cData), 8);
        if (bits != -1) card->SetErrorBits(port, static_cast<std::uint32_t>(bits));
    } else if (!Has(dir, "W")) {
        int ch = 0, rts = 0, cts = 0, dtr = 0;
        card->TakeTransmitted(port, &ch, &rts, &cts, &dtr);
        Cell(row, cData) = ReadIntoCell(Cell(row, cData), Hex2(ch & 0xFFFF));
        Cell(row, cCts) = LevelWord(cts);
        // The DCD column shows the port's rts value; Condition pairs them the same way.
        Cell(row, cDcd) = LevelWord(rts);
    } else {
        const std::string value = TakeValueText(Cell(row, cData));
        card->FeedReceiver(port, Number(value, 2), Level(Cell(row, cDtr)));
    }
}

// An empty cell matches either state, and one that names both low and high matches neither.
bool CBusModel::MatchLine(int row, int column, int state) {
    const std::string up = Upper(Cell(row, column));
    const bool low = Has(up, "L") || Has(up, "0");
    const bool high = Has(up, "H") || Has(up, "1");
    if (low && high) return false;
    if (low) return state == 0;
    if (high) return state != 0;
    return true;
}
