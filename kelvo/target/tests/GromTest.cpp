// GROM ports of the console and of a second GROM device, and the console's memory.
#include <gtest/gtest.h>

#include "kelvo/target/tests/RecordingHooks.h"
#include "kelvo/target/tests/TestMachine.h"
#include "platform/UserPrompt.h"

namespace {

// A GROM device with RAM GROMs at [first, end), answering every port base.
class TestGromCard : public CGromCard {
public:
    // The RAM image holds exactly end - first bytes, so image byte 0 answers GROM address first: a
    // card of 0x6000 to 0x8000 gets 0x2000 bytes and keeps address 0x6000 at offset 0.
    TestGromCard(int first, int end) {
        CGromCard::Init(9, "CARTRIDGE", 0x2000, 2, "", 0, CChip::ram, first, end, 0x1FFF, 0);
        m_images[0].Link(CChip::ram, "", static_cast<std::uint32_t>(end - first));
        m_gromAccessTime = 2235;
    }
    int Decode(int address, int gromAddress) override {
        if (!CGromCard::Decode(address, gromAddress)) return 0;
        m_image = 0;
        m_gromPort = 1;
        return 1;
    }
};

class Grom : public ::testing::Test {
protected:
    void SetUp() override {
        ByteString groms(0x5800);
        // Adding i >> 8 makes equal low bytes differ from page to page, since i * 7 alone repeats
        // every 256 bytes. Address 0x1234 gets 0x7F6C + 0x12 = 0x7F7E, stored as 0x7E.
        for (std::size_t i = 0; i < groms.size(); ++i) groms[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
        ASSERT_EQ(m.S().WriteDeviceMemory(groms, spaceGrom, 0, 0x5800, 2, 0x9800), 0x5800);
    }
    std::uint8_t Byte(int grom) { return static_cast<std::uint8_t>(grom * 7 + (grom >> 8)); }
    // The ports take a byte in the upper half of the word, so 0x1234 goes out as 0x1200 and then
    // 0x3400; the cast drops what the shift pushes above bit 15. No half-written address may be
    // pending, or the bytes would pair up wrongly.
    void SetAddress(int grom) {
        m.S().WriteMemory(0x9C02, static_cast<std::uint16_t>(grom & 0xFF00), &cycles);
        m.S().WriteMemory(0x9C02, static_cast<std::uint16_t>(grom << 8), &cycles);
    }
    int ReadData() { return static_cast<int>(m.S().ReadMemory(0x9800, &cycles) >> 8); }

    TestMachine m;
    int cycles = 0;
};

TEST_F(Grom, AddressIsWrittenHighByteFirstAndReadBackPlusOne) {
    SetAddress(0x1234);
    // The stored counter is 0x1234, but the port reports 0x1235, high byte first; the data read
    // below still returns the byte of 0x1234.
    EXPECT_EQ(m.S().ReadMemory(0x9802, &cycles), 0x1200u);
    EXPECT_EQ(m.S().ReadMemory(0x9802, &cycles), 0x3500u);
    EXPECT_EQ(ReadData(), Byte(0x1234));
    EXPECT_EQ(m.S().m_console->m_gromAddress, 0x1235);
    EXPECT_EQ(ReadData(), Byte(0x1235));

    // A data read between the two address writes starts the address over.
    m.S().WriteMemory(0x9C02, 0x2000, &cycles);
    // Without this read 0x20 and 0x01 would form one address; with it 0x01 and 0x02 pair up as
    // 0x0102.
    ReadData();
    m.S().WriteMemory(0x9C02, 0x0100, &cycles);
    m.S().WriteMemory(0x9C02, 0x0200, &cycles);
    EXPECT_EQ(m.S().m_console->m_gromAddress, 0x0102);
}

TEST_F(Grom, CounterWrapsInsideEachSixKilobyteGrom) {
    // Stepping out of the 6 KB drops bit 0x1000: 0x17FF + 1 = 0x1800 becomes 0x0800, and 0x37FF
    // goes to 0x2800. The third row shows the plain step.
    struct { int from; int next; } wraps[] = {{0x17FF, 0x0800}, {0x37FF, 0x2800}, {0x1000, 0x1001}};
    for (auto w : wraps) {
        SetAddress(w.from);
        EXPECT_EQ(ReadData(), Byte(w.from));
        EXPECT_EQ(m.S().m_console->m_gromAddress, w.next) << std::hex << w.from;
    }
}

TEST_F(Grom, AddressesOutsideTheSelectedGromsAreNotAnsweredButCount) {
    // The answered rows stop at 0x57FE and 0x17FE because one address further the counter would
    // wrap and the check for address + 1 below would fail. An unanswered read still has to move
    // the counter.
    struct { int selection; int address; bool answered; } cases[] = {
        {1, 0x5800, false}, {1, 0x57FE, true}, {0, 0x2000, false}, {0, 0x17FE, true}};
    for (auto c : cases) {
        m.S().m_console->m_gromSelection = c.selection;
        SetAddress(c.address);
        std::uint16_t value = 0;
        int accessTime = 0;
        // Asked directly, since the return value tells a refused read from an answered one whose
        // byte happens to be 0.
        const int answered = m.S().m_console->ReadWord(0x9800, value, &accessTime, 0);
        EXPECT_EQ(answered != 0, c.answered) << std::hex << c.address;
        EXPECT_EQ(m.S().m_console->m_gromAddress, c.address + 1);
    }
}

TEST_F(Grom, DebuggerLooksReadAheadWithoutMovingTheCounter) {
    SetAddress(0x0100);
    // A null cycle pointer marks a debugger look, and the last argument is added to the counter:
    // 0x0100 + 5 = 0x0105.
    EXPECT_EQ(m.S().ReadMemory(0x9800, nullptr, 5) >> 8, Byte(0x0105));
    EXPECT_EQ(m.S().ReadMemory(0x9802, nullptr), 0x0100u);
    EXPECT_EQ(m.S().ReadMemory(0x9802, nullptr), 0x0100u);  // the toggle stays too
    EXPECT_EQ(m.S().m_console->m_gromAddress, 0x0100);
    EXPECT_EQ(ReadData(), Byte(0x0100));
}

TEST_F(Grom, SelectionTwoAnswersNoPortAndThreeRefusesBlockWrites) {
    m.S().m_console->m_gromSelection = 2;
    SetAddress(0x0010);
    EXPECT_EQ(m.S().ReadMemory(0x9800, &cycles), 0u);
    ByteString out;
    EXPECT_EQ(m.S().ReadDeviceMemory(out, spaceGrom, 0x0010, 4, 2, 0x9800), 0);
    // Selection 2 silences the ports and block reads, yet the block write goes in; its bytes show
    // up again below once selection 1 is back.
    EXPECT_EQ(m.S().WriteDeviceMemory(ByteString{1, 2}, spaceGrom, 0x0010, 2, 2, 0x9800), 2);
    m.S().m_console->m_gromSelection = 3;
    EXPECT_EQ(m.S().WriteDeviceMemory(ByteString{1, 2}, spaceGrom, 0x0010, 2, 2, 0x9800), 0);
    m.S().m_console->m_gromSelection = 1;
    EXPECT_EQ(m.S().ReadDeviceMemory(out, spaceGrom, 0x0010, 2, 2, 0x9800), 2);
    EXPECT_EQ(out, (ByteString{1, 2}));
}

TEST_F(Grom, EachDeviceKeepsItsOwnCounterAndOnlyTheHolderAnswers) {
    auto* cart = static_cast<TestGromCard*>(
        m.S().InstallDevice(CSimulator::slotCartridge, std::make_unique<TestGromCard>(0x6000, 0x8000)));
    cart->m_images[0].Bytes()[0] = 0xC3;
    // Both devices take the address from the same bus writes, whether they hold it or not, and
    // both step on the read that only the cartridge answers.
    SetAddress(0x6000);
    EXPECT_EQ(cart->m_gromAddress, 0x6000);
    EXPECT_EQ(m.S().m_console->m_gromAddress, 0x6000);
    EXPECT_EQ(ReadData(), 0xC3);
    EXPECT_EQ(cart->m_gromAddress, 0x6001);
    EXPECT_EQ(m.S().m_console->m_gromAddress, 0x6001);
    // The console counter goes its own way after a wrap.
    SetAddress(0x17FF);
    ReadData();
    EXPECT_EQ(m.S().m_console->m_gromAddress, 0x0800);
    EXPECT_EQ(cart->m_gromAddress, 0x1800);
}

TEST_F(Grom, ConflictRulesOfTheGromPorts) {
    m.S().InstallDevice(CSimulator::slotCartridge, std::make_unique<TestGromCard>(0x0000, 0x2000));
    RecordingHooks hooks;
    CDebugContext ctx;
    ctx.m_pHooks = &hooks;
    ctx.m_reportReadConflicts = 0;
    m.S().SetContext(&ctx);
    SetAddress(0x0100);  // address writes: never a conflict
    m.S().ReadMemory(0x9802, &cycles);  // every GROM answers an address read: counted once
    EXPECT_TRUE(hooks.calls.empty());
    ReadData();  // both hold >0100
    EXPECT_TRUE(hooks.Has("conflict 2 mem 9800 r 0000 -1"));
    // The context and its hooks are locals while the machine belongs to the fixture and outlives
    // them, so they have to be detached first.
    m.S().SetContext(nullptr);
}

TEST_F(Grom, TimedGromAccessesAreLoggedWithTheCounterBeforeTheAccess) {
    RecordingHooks hooks;
    CDebugContext ctx = AllOn(hooks);
    m.S().SetContext(&ctx);
    SetAddress(0x1234);
    // The address writes may have called hooks of their own; clearing leaves just the data read
    // for the exact comparison.
    hooks.calls.clear();
    ReadData();
    char line[60];
    // The value is logged as the bus word: Byte(0x1234) is 0x7E, so the line holds 7E00.
    std::snprintf(line, sizeof line, "grom 1234 r %04X at 0000 -1", Byte(0x1234) << 8);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{line, "count grom 1234 r 9800 -1",
                                                     "test grom 1234 port 9800 dev 8 r"}));
    m.S().SetContext(nullptr);
}

TEST(Console, ScratchPadRepeatsAndEepromBanksFollowTheDipSwitches) {
    TestMachine m;
    int cycles = 0;
    m.S().WriteMemory(0x8122, 0xABCD, &cycles);
    EXPECT_EQ(m.Word(0x8322), 0xABCD);
    ByteString out;
    EXPECT_EQ(m.S().ReadDeviceMemory(out, spaceCpu, 0x8000, 1024, 0, -1), 256);

    CConsoleCard& console = *m.S().m_console;
    console.m_dip[1] = 0;  // console ROM off
    console.m_dip[2] = 1;  // EEPROM on
    console.m_secondPageAddress = 0x0410;  // console output bit 8
    // Each bank is 0x2000 bytes, so address 0x0010 is image byte 0x0010 in bank 0 and 0x2010 in
    // bank 1.
    console.m_images[3].Bytes()[0x0010] = 0x11;
    console.m_images[3].Bytes()[0x2010] = 0x22;
    EXPECT_EQ(m.S().ReadMemory(0x0010, &cycles) >> 8, 0x11u);
    m.S().WriteCru(0x0410, 1, 1, 1);
    EXPECT_EQ(m.S().ReadMemory(0x0010, &cycles) >> 8, 0x22u);
    EXPECT_EQ(console.m_eepromBank, 1);
    m.S().WriteMemory(0x0010, 0x3333, &cycles);  // DIP 4 off: not writable
    EXPECT_EQ(console.m_images[3].Bytes()[0x2010], 0x22);
    console.m_dip[3] = 1;
    m.S().WriteMemory(0x0010, 0x3333, &cycles);
    EXPECT_EQ(console.m_images[3].Bytes()[0x2010], 0x33);
    // Block access takes the bank from the page when one is given.
    EXPECT_EQ(m.S().ReadDeviceMemory(out, spaceCpu, 0x0010, 1, 8, 0), 1);
    EXPECT_EQ(out, ByteString{0x11});
    EXPECT_EQ(m.S().GetDevicePage(0x0010, 8), 1);
    EXPECT_EQ(m.S().DevicePage(0, 0, 8), 1);
    // Switched off, the console answers nothing.
    console.m_switchedOn = 0;
    // This word held 0xABCD, so 0 means that the scratch pad no longer answered.
    EXPECT_EQ(m.S().ReadMemory(0x8322, &cycles), 0u);
}

}  // namespace

namespace {

// Two banks of 256 GROM bytes at >0000->00FF; the decoding picks the bank's offset, as a
// banked GROM device would.
class BankedGromCard : public CGromCard {
public:
    BankedGromCard() {
        CGromCard::Init(9, "BANKED", 0x2000, 2, "", 0x200, CChip::ram, 0, 0x100, 0x1FFF, 0x9800);
        for (std::uint32_t i = 0; i < 0x200; ++i) m_images[0].Bytes()[i] = static_cast<std::uint8_t>(i < 0x100 ? 0x10 : 0x20);
    }
    // The bank's share is added after the base call has set m_offset anew; in bank 1 GROM address
    // 0x0040 becomes 0x0040 + 0x100 = 0x140.
    int Decode(int address, int gromAddress) override {
        if (!CGromCard::Decode(address, gromAddress)) return 0;
        m_image = 0;
        m_gromPort = 1;
        m_offset += 0x100u * bank;
        return 1;
    }
    int bank = 0;
};

TEST(GromBanks, DataAccessesUseTheOffsetTheDecodingChose) {
    BankedGromCard card;
    int acc = 0;
    std::uint16_t value = 0;
    card.m_gromAddress = 0x0040;
    card.bank = 1;
    ASSERT_EQ(card.ReadWord(0x9800, value, &acc, 0), 1);
    EXPECT_EQ(value, 0x2000);
    EXPECT_EQ(card.m_gromAddress, 0x0041);
    // A debugger look with a delta reads ahead from the same offset.
    ASSERT_EQ(card.ReadWord(0x9800, value, nullptr, 1), 1);
    EXPECT_EQ(value, 0x2000);
    // The counter still stands at 0x0041 after the debugger look, so the write goes to 0x0041 +
    // 0x100 = 0x141.
    ASSERT_EQ(card.WriteWord(0x9C00, 0x5500, &acc), 1);
    EXPECT_EQ(card.m_images[0].Bytes()[0x141], 0x55);
    EXPECT_EQ(card.m_images[0].Bytes()[0x041], 0x10);
    card.bank = 0;
    ASSERT_EQ(card.ReadWord(0x9800, value, &acc, 0), 1);
    EXPECT_EQ(value, 0x1000);
}

}  // namespace
