// A ".bus" file of the Bus window read into its tab and run as the stimulus script, on a
// USB device controller and an RS232 card of the harness's own: the rows taken, the
// script run in steps and in runs, the frames sent, and the rows written back as a file.
// The first byte says how the script runs; the rest is the file.
#include "fuzz/FuzzSupport.h"
#include "kelvo/target/Rs232Card.h"
#include "kelvo/target/UsbDcChip.h"
#include "kelvo/windows/bus/BusFile.h"
#include "kelvo/windows/bus/BusModel.h"

#include <memory>

namespace {

class Devices : public IBusDevices {
public:
    Devices() {
        m_card.m_cruBase = 0x1300;
        m_card.m_switchedOn = 2;
        m_card.m_images[0].Link(CChip::rom, "", 0x1000);
        m_card.Reset(1);
        m_card.CruWrite(0x1300, 1, 1, 1);
    }
    std::uint64_t NowNs() const override { return now; }
    CUsbDcChip* UsbDc() override { return &m_dc; }
    CRS232Card* Rs232() override { return &m_card; }
    std::uint64_t now = 0;

private:
    CUsbDcChip m_dc;
    CRS232Card m_card;
};

BusFile::Row Row(std::initializer_list<const char*> cells) {
    BusFile::Row r(BusFile::kColumns);
    std::size_t c = 1;
    for (const char* cell : cells)
        if (c < r.size()) r[c++] = cell;
    return r;
}

}  // namespace

std::vector<fuzz::Bytes> fuzz::Seeds() {
    std::vector<Bytes> seeds;
    auto add = [&](int tab, const std::vector<BusFile::Row>& rows) {
        const std::string file = BusFile::Write(tab, rows);
        Bytes seed{static_cast<std::uint8_t>(seeds.size())};
        seed.insert(seed.end(), file.begin(), file.end());
        seeds.push_back(seed);
    };
    add(BusFile::tPio, {Row({"FOR 3", ""}), Row({" ", "Wr", "|1 2 3 4 5 6 7 8 9"}), Row({"NEXT"}), Row({"STOP"})});
    add(BusFile::tPio, {Row({"IF", "", "", "", "L"}), Row({"WHILE"}), Row({"LOOP"}), Row({"ELSE"}),
                        Row({"CALL 7"}), Row({"GOTO 0"}), Row({"STOP"}), Row({" ", "Rd", "", "H"}),
                        Row({"WAIT 100"}), Row({"RETURN"})});
    add(BusFile::tRs232a, {Row({" ", "Wr", "41 42 43"}), Row({"WAIT 10", "Rd"}), Row({" ", "Rd", "", "1", "0", "1"}),
                           Row({"STOP"})});
    add(BusFile::tRs232b, {Row({" ", "Wr", "|hello"}), Row({"STOP"})});
    add(BusFile::tUsbDc, {Row({" ", "In", "SETUP", "0", "0", "DATA0", "80 06 00 01 00 00 12 00", "8", "ACK"}),
                          Row({" ", "Out", "IN", "0", "0", "DATA1", "", "0", "ACK"}), Row({"STOP"})});
    add(BusFile::tUsbHc, {Row({" ", "x", "y"}), Row({"STOP"})});
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string text = fuzz::ToText(data + 1, size - 1);
    std::vector<std::string> cells;
    const int tab = BusFile::Read(text, cells);
    fuzz::Check(tab >= 0 && tab < BusFile::kTabs, "a .bus file names no tab");
    Devices devices;
    CBusModel model(devices);
    model.Initialize();
    model.TakeFileRows(tab, cells);
    model.ShowTab(tab, false);
    // The window's timer runs the script; a step is one row.
    for (int i = 0; i < 24 && model.HasRow(model.m_currentRow); ++i) {
        devices.now += (data[0] & 0x0F) * 1000000ull;
        model.RunScript(((data[0] >> 4) & 1) != 0 && i % 2 == 0);
    }
    if (data[0] & 0x20) model.SendPioFrame();
    if (data[0] & 0x40) model.SendSerialFrame(data[0] & 1);
    if (data[0] & 0x80) model.SendUsbFrame();
    const std::string written = BusFile::Write(model.m_tab, model.m_rows);
    std::vector<std::string> again;
    fuzz::Check(BusFile::Read(written, again) == model.m_tab, "a written .bus file names another tab");
    return 0;
}
