#pragma once
// A USB device controller and an RS232 card of their own for the Bus window's models,
// with the TI's side of both as the tests drive it, and a clock the tests set.
#include "kelvo/target/Rs232Card.h"
#include "kelvo/target/UsbDcChip.h"
#include "kelvo/windows/bus/BusModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace bus_test {

constexpr int kCard = 0x1300, kPort1 = 0x1340, kPort2 = 0x1380;

class FakeDevices : public IBusDevices {
public:
    FakeDevices() { Renew(); }
    void Renew() {
        m_dc = std::make_unique<CUsbDcChip>();
        m_card = std::make_unique<CRS232Card>();
        m_card->m_cruBase = kCard;
        m_card->m_switchedOn = 2;
        m_card->m_images[0].Link(CChip::rom, "", 0x1000);
        m_card->Reset(1);
        m_card->CruWrite(kCard, 1, 1, 1);  // the card's memory on
    }
    std::uint64_t NowNs() const override { return now; }
    CUsbDcChip* UsbDc() override { return m_dc.get(); }
    CRS232Card* Rs232() override { return m_card.get(); }
    CUsbDcChip& Dc() { return *m_dc; }
    CRS232Card& Card() { return *m_card; }

    std::uint64_t now = 0;

private:
    std::unique_ptr<CUsbDcChip> m_dc;
    std::unique_ptr<CRS232Card> m_card;
};

class BusTest : public ::testing::Test {
public:
    // Fresh devices and a model with no rows.
    void Reset() {
        dev.Renew();
        dev.now = 0;
        model.m_rows.clear();
        for (auto& s : model.m_stores) s.clear();
        model.m_savedRows.fill(0);
        model.m_callDepth = 0;
        model.m_lastFrameNs = 0;
        model.ShowTab(0, false);
    }
    // The tab shown with these rows (cells 1 and up), the script on row 0.
    void Rows(int tab, const std::vector<std::vector<std::string>>& rows) {
        model.ShowTab(tab, false);
        model.m_rows.clear();
        for (const auto& cells : rows) {
            BusFile::Row r(BusFile::kColumns);
            for (std::size_t c = 0; c < cells.size() && c + 1 < r.size(); ++c) r[c + 1] = cells[c];
            model.m_rows.push_back(r);
        }
        model.m_currentRow = -1;
        model.JumpHere(0);
    }

    // The TI's side of the USB device controller.
    void Cmd(int c) { dev.Dc().WritePort(0x5FF6, static_cast<std::uint16_t>(c << 8), nullptr); }
    void Put(std::uint16_t v) { dev.Dc().WritePort(0x5FF4, v, nullptr); }
    // An enabled device at address 0 with endpoint 0 and endpoint 1 IN (index 2).
    void Enumerated() {
        for (int i = 0; i < 16; ++i) {
            const std::uint8_t configs[] = {0x83, 0xC3, 0xC3};
            Cmd(0x20 + i);
            Put(static_cast<std::uint16_t>((i < 3 ? configs[i] : 0) << 8));
        }
        Cmd(0xB6);
        Put(0x8000);
    }
    // The TI writes a packet for an IN endpoint and validates it.
    void TiPacket(int index, const std::vector<std::uint8_t>& bytes) {
        Cmd(index);
        Put(static_cast<std::uint16_t>((bytes.size() & 0xFF) << 8 | bytes.size() >> 8));
        for (std::size_t i = 0; i < bytes.size(); i += 2)
            Put(static_cast<std::uint16_t>(bytes[i] << 8 | (i + 1 < bytes.size() ? bytes[i + 1] : 0)));
        Cmd(0x60 + index);
    }

    // The TI's side of the RS232 card.
    void Out(int address, int value, int bits) { dev.Card().CruWrite(address, value, bits, 1); }
    void PioInput() { Out(kCard + 2, 1, 1); }
    // Eight-bit characters, no interval, both rates.
    void Program(int port) {
        const int base = port == 1 ? kPort1 : kPort2;
        Out(base, 0x03, 8);
        Out(base, 0x00, 8);
        Out(base, 0x400, 11);
    }
    // The TI sends a character on a port, with RTS up and the far end's CTS given.
    void Transmit(int port, int ch) {
        const int base = port == 1 ? kPort1 : kPort2;
        Program(port);
        Out(base + 2 * CRS232Card::oRTSON, 1, 1);
        dev.Card().FeedReceiver(port, -1, 1);
        Out(base, ch, 8);
    }

    FakeDevices dev;
    CBusModel model{dev};
};

}  // namespace bus_test
