// Which devices the bus asks for each CPU address range, and in which order: the last
// device of the order that answers gives the value read.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kelvo/target/tests/TestMachine.h"

namespace {

// Answers every address with its own tag and notes each word access it is asked for.
class ProbeCard : public CCard {
public:
    ProbeCard(char tag, std::string& log) : m_tag(tag), m_log(log) { m_switchedOn = 2; }
    int Decode(int, int) override {
        if (m_switchedOn < 1) return 0;
        m_image = -1;
        return 1;
    }
    int ReadWord(int address, std::uint16_t& value, int* accessTime, int delta) override {
        m_log += m_tag;
        if (!CCard::ReadWord(address, value, accessTime, delta)) return 0;
        value = static_cast<std::uint16_t>(m_tag);
        return 1;
    }
    int WriteWord(int address, std::uint16_t value, int* accessTime) override {
        m_log += m_tag;
        return CCard::WriteWord(address, value, accessTime);
    }

private:
    char m_tag;
    std::string& m_log;
};

struct OrderCase {
    int address;
    const char* order;  // tags of the devices asked, in the bus's order
};

// R RAMdisk, S SAMS, I IDE, U USB-SM, K GramKarte, P p-code, 2 RS232, C cartridge, M 32K.
const OrderCase kOrders[] = {
    {0x2000, "MS"}, {0x3FFE, "MS"}, {0xA000, "MS"}, {0xFFFE, "MS"},
    {0x4000, "RSIUKP2"}, {0x5FFE, "RSIUKP2"},
    {0x6000, "CRKI"}, {0x7FFE, "CRKI"},
    {0x8400, ""}, {0x9000, ""},
};

class BusOrder : public ::testing::TestWithParam<OrderCase> {
protected:
    void SetUp() override {
        const struct { CSimulator::Slot slot; char tag; } slots[] = {
            {CSimulator::slotRamdisk, 'R'}, {CSimulator::slotSams, 'S'}, {CSimulator::slotIde, 'I'},
            {CSimulator::slotUsbsm, 'U'},   {CSimulator::slotKarte, 'K'}, {CSimulator::slotPcode, 'P'},
            {CSimulator::slotRs232, '2'},   {CSimulator::slotCartridge, 'C'}, {CSimulator::slotMem32k, 'M'},
        };
        for (const auto& s : slots) m.S().InstallDevice(s.slot, std::make_unique<ProbeCard>(s.tag, log));
    }
    TestMachine m;
    std::string log;
};

TEST_P(BusOrder, DevicesAreAskedInTheRangesOrderAndTheLastAnswerWins) {
    const OrderCase& c = GetParam();
    const std::string order = c.order;
    const std::uint32_t last = order.empty() ? 0u : static_cast<std::uint32_t>(order.back());
    EXPECT_EQ(m.S().ReadMemory(c.address, nullptr), last) << std::hex << c.address;
    EXPECT_EQ(log, order) << std::hex << c.address;
    log.clear();
    m.S().WriteMemory(c.address, 0x1234, nullptr);
    EXPECT_EQ(log, order) << std::hex << c.address;
}

INSTANTIATE_TEST_SUITE_P(Ranges, BusOrder, ::testing::ValuesIn(kOrders));

}  // namespace
