// The IDE page: layouts of the clock chips, pages and drives on each system, and the
// clock's registers read and set on the hook console for every chip.
#include "kelvo/devicepages/IdePageModel.h"
#include "kelvo/devicepages/tests/LoopRig.h"
#include "kelvo/devicepages/tests/PageRig.h"
#include "kelvo/target/IdeCard.h"

#include <gtest/gtest.h>

namespace {

using M = CIdePageModel;
using Log = std::vector<std::string>;

struct IdeRig : PageRig {
    IdeRig() : PageRig(CSimulator::slotPcode) {}
    CIdeCard& card = static_cast<CIdeCard&>(*S().m_ide);
    CIdePageModel page{*app};
};

TEST(IdePageModel, TheChipTypeShowsAndHidesItsRows) {
    struct Case {
        int chip;
        const char* labels[4];
        bool hundredths, alarmDay, clockPage;
        std::size_t registers;
    };
    const Case cases[] = {
        {1, {"Ctrl A:", "Ctrl B:", "Status:", "Pwr:"}, false, false, true, 64},
        {2, {"Rates:", "  Ints:", "Status:", "Ctrl:"}, false, true, false, 16},
        {3, {"Status:", "   Ints", "Wdog:", "Ctrl:"}, true, true, false, 16},
        {4, {"Status:", "   Ints", "Wdog:", "Ctrl:"}, true, true, false, 16},
    };
    IdeRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        rig.page.m_chip = c.chip;
        rig.page.m_register = 3;
        rig.page.OnChipType();
        EXPECT_EQ(rig.card.m_clockType, c.chip);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(rig.page.Labels().at(M::idFieldLabel + k), c.labels[k]);
        EXPECT_EQ(rig.page.Shown(M::idHundredths), c.hundredths);
        EXPECT_EQ(rig.page.Shown(M::idAlarmDay), c.alarmDay);
        EXPECT_EQ(rig.page.Shown(M::idClockPage), c.clockPage);
        EXPECT_EQ(rig.page.Shown(M::idSetClockPage), c.clockPage);
        EXPECT_TRUE(rig.page.Shown(M::idClockGroup));
        EXPECT_EQ(rig.page.m_registers.size(), c.registers);
        EXPECT_EQ(rig.page.m_register, -1);
    }
    // "None" hides the whole clock and empties the "#" list.
    rig.page.m_chip = 0;
    rig.page.OnChipType();
    for (int id : {int(M::idClockGroup), int(M::idHours), int(M::idField), int(M::idExplain + 3), int(M::idRead),
                   int(M::idSet), int(M::idRegister), int(M::idClockPage)})
        EXPECT_FALSE(rig.page.Shown(id)) << id;
    EXPECT_TRUE(rig.page.m_registers.empty());
    EXPECT_EQ(M::RemoteRegister(2, M::fReg3), 13);
    EXPECT_EQ(M::Captions(2, 0)[2], ">20  ) Watchdog timer rate");
    EXPECT_EQ(M::Captions(4, 3)[7], ">01  }");
}

TEST(IdePageModel, DrivesKeepTheirSizeUnlessANewOneIsTyped) {
    IdeRig rig;
    rig.page.OnSetActive();
    EXPECT_EQ(rig.page.m_masterFile, "IdeMaster.hdd");
    EXPECT_EQ(rig.page.m_masterSize, "500000");
    // A size of 0 leaves the drive as it was.
    rig.page.m_masterSize = "0";
    rig.page.OnDriveSize(true);
    EXPECT_EQ(rig.card.m_master.size, 0x500000u);
    // Its own edit shows eight digits, "Change" four.
    rig.page.m_masterSize = "1000";
    rig.page.OnDriveSize(true);
    EXPECT_EQ(rig.page.m_masterSize, "00001000");
    EXPECT_EQ(rig.card.m_master.size, 0x1000u);
    rig.page.m_slaveSize = "800";
    rig.page.ChangeDrive(false, [&] { return (rig.m.folder.Path() / "other.hdd").string(); });
    EXPECT_EQ(rig.page.m_slaveSize, "0800");
    EXPECT_EQ(rig.card.m_slave.size, 0x800u);
    EXPECT_EQ(rig.card.m_slave.name, (rig.m.folder.Path() / "other.hdd").string());
    EXPECT_TRUE(rig.card.m_slave.open);
    // A cancelled dialog attaches nothing.
    rig.page.ChangeDrive(true, [] { return std::string(); });
    EXPECT_EQ(rig.card.m_master.size, 0x1000u);
}

TEST(IdePageModel, BootClockRamIsInputBitOne) {
    IdeRig rig;
    rig.page.OnSetActive();
    for (bool on : {true, false}) {
        rig.page.m_dip[1] = on;
        rig.page.OnBootClockRam();
        EXPECT_EQ(rig.card.m_dip[1], on ? 1 : 0);
        EXPECT_EQ((rig.card.m_cruIn >> 1) & 1, on ? 0u : 1u);
        EXPECT_EQ(rig.page.m_inBit[1], !on);
    }
}

TEST(IdePageModel, RemoteOnlyEmptiesTheSramPageAndDisablesTheSource) {
    IdeRig rig;
    rig.Select(2);
    rig.page.OnSetActive();
    EXPECT_EQ(rig.page.m_sramPage, "");
    EXPECT_FALSE(rig.page.Enabled(M::idSource));
    rig.Select(1);
    rig.page.OnSetActive();
    EXPECT_TRUE(rig.page.Enabled(M::idSource));
}

TEST(IdePageModel, SimulatedClockReadAndSet) {
    IdeRig rig;
    rig.card.m_clockType = CIdeCard::clockBq4842;
    rig.card.m_pcClock = 0;
    rig.page.OnSetActive();
    rig.page.m_field[M::fHours] = "21";
    rig.page.m_field[M::fAlarmDay] = "17";
    rig.page.m_weekday = 3;
    rig.page.m_field[M::fReg2] = "";  // kept
    rig.page.m_field[M::fReg4] = "C5";
    const std::uint8_t ints = rig.card.m_regB;
    rig.page.SetClock();
    EXPECT_EQ(rig.card.m_hours, 21);
    EXPECT_EQ(rig.card.m_alarmDate, 17);
    EXPECT_EQ(rig.card.m_weekday, 4);
    EXPECT_EQ(rig.card.m_regB, ints);
    EXPECT_EQ(rig.card.m_regD, 0xC5);
    EXPECT_EQ(rig.page.m_field[M::fReg4], "C5");
    EXPECT_EQ(rig.page.m_weekday, 3);
    // One register by number, as the bus sees it.
    rig.page.m_register = 11;
    rig.page.ShowRegister();
    EXPECT_EQ(rig.page.m_registerValue, "21");  // BCD
    // A "?" edits field 4 in the card's copy.
    rig.page.Explain(3, [](CRegisterBits& bits) {
        EXPECT_EQ(bits.m_byte, 0xC5);
        EXPECT_EQ(bits.m_caption[0], ">80  Enable writing to registers");
        bits.m_byte = 0x81;
        return true;
    });
    EXPECT_EQ(rig.card.m_regD, 0x81);
    EXPECT_EQ(rig.page.m_field[M::fReg4], "81");
}

// The clock of the IDE card in the hook console, for the RTC65271 and the bq4847: read as
// that card holds it, and set into it.
TEST(IdePageModel, OnTheHookConsoleTheClockReadsAndSetsItsRegisters) {
    for (int chip : {1, 2}) {
        SCOPED_TRACE(chip);
        LoopRig rig;
        rig.Start();
        auto& far = static_cast<CIdeCard&>(*rig.Console().m_ide);
        auto& near = static_cast<CIdeCard&>(*rig.m.S().m_ide);
        far.m_switchedOn = 1;
        far.m_pcClock = 0;
        // "Reset clock" on: the registers are mapped while output bit 1 is 0.  The card is
        // on, as its DSR leaves it: the bq4842's page is chosen by a write without a CRU base.
        far.m_cruIn &= ~2u;
        far.m_cruOut |= 1u;
        far.m_clockType = chip;
        near.m_clockType = chip;
        far.m_hours = 13, far.m_minutes = 47, far.m_seconds = 59, far.m_hundredths = 42;
        far.m_date = 28, far.m_month = 11, far.m_year = 26, far.m_weekday = 5;
        far.m_alarmHours = 7, far.m_alarmMinutes = 8, far.m_alarmSeconds = 9, far.m_alarmDate = 15;
        // 24-hour counting, binary off; the bq4842's writes need W.
        far.m_regA = 0x26, far.m_regB = chip == 1 ? 0x02 : chip == 2 ? 0x00 : 0x0C, far.m_regC = 0, far.m_regD = chip >= 3 ? 0x80 : 0x00;
        CIdePageModel page(*rig.app);
        page.OnSetActive();
        EXPECT_EQ(page.m_field[M::fHours], "13");
        EXPECT_EQ(page.m_field[M::fMinutes], "47");
        EXPECT_EQ(page.m_field[M::fSeconds], "59");
        EXPECT_EQ(page.m_field[M::fDay], "28");
        EXPECT_EQ(page.m_field[M::fMonth], "11");
        EXPECT_EQ(page.m_field[M::fYear], "26");
        EXPECT_EQ(page.m_weekday, 4);
        EXPECT_EQ(page.m_field[M::fAlarmHours], "7");
        EXPECT_EQ(page.m_field[M::fAlarmMinutes], "8");
        EXPECT_EQ(page.m_field[M::fAlarmSeconds], "9");
        if (chip >= 2) {
            EXPECT_EQ(page.m_field[M::fAlarmDay], "15");
        }
        if (chip >= 3) {
            EXPECT_EQ(page.m_field[M::fHundredths], "42");
        }
        EXPECT_EQ(page.m_field[M::fReg2], chip == 1 ? "02" : chip == 2 ? "00" : "0C");

        page.m_field[M::fHours] = "9";
        page.m_field[M::fMinutes] = "30";
        page.m_field[M::fYear] = "27";
        page.m_field[M::fAlarmMinutes] = "45";
        page.m_weekday = 1;
        // The bq4847's status is the chip's own; its control register takes the edit.
        if (chip == 2) page.m_field[M::fReg3] = "0F", page.m_field[M::fReg4] = "01";
        page.SetClock();
        EXPECT_EQ(far.m_hours, 9);
        EXPECT_EQ(far.m_minutes, 30);
        EXPECT_EQ(far.m_year, 27);
        EXPECT_EQ(far.m_alarmMinutes, 45);
        EXPECT_EQ(far.m_weekday, 2);
        EXPECT_EQ(far.m_date, 28);
        if (chip == 2) {
            // The chip sets its own flags as time runs; the page's "0F" never reaches them.
            EXPECT_NE(far.m_regC, 0x0F);
            EXPECT_EQ(far.m_regD, 1);
            // Its "?" of field 4 writes register 14; that of field 3 nothing.
            page.Explain(3, [](CRegisterBits& b) { b.m_byte = 0x03; return true; });
            EXPECT_EQ(far.m_regD, 3);
            page.Explain(2, [](CRegisterBits& b) { b.m_byte = 0x0E; return true; });
            EXPECT_NE(far.m_regC, 0x0E);
        }
    }
}

TEST(IdePageModel, ClockPageGoesMaskedToEachSystem) {
    LoopRig rig;
    rig.Start();
    rig.app->m_system = 3;
    auto& far = static_cast<CIdeCard&>(*rig.Console().m_ide);
    auto& near = static_cast<CIdeCard&>(*rig.m.S().m_ide);
    far.m_switchedOn = 1;
    far.m_cruIn &= ~2u;
    far.m_clockType = near.m_clockType = CIdeCard::clockRtc65271;
    CIdePageModel page(*rig.app);
    page.OnSetActive();
    page.m_clockPage = "45";
    page.OnSetClockPage();
    EXPECT_EQ(near.m_xramPage, 0x05);
    EXPECT_EQ(far.m_xramPage & 0x7F, 0x45);
    page.m_sramPage = "45";
    page.OnSetSramPage();
    EXPECT_EQ(near.SetPage(0x5000, -1), 0x05);
}

}  // namespace

namespace {

// The bq4842 keeps two registers in a word, the even one high: the page reads both
// halves.  (Months and years, at >5FFE, are left out: the page select of the real card
// writes that word.)
TEST(IdePageModel, OnTheHookConsoleTheBq4842ReadsBothHalvesOfItsWords) {
    LoopRig rig;
    rig.Start();
    auto& far = static_cast<CIdeCard&>(*rig.Console().m_ide);
    static_cast<CIdeCard&>(*rig.m.S().m_ide).m_clockType = CIdeCard::clockBq4842;
    far.m_switchedOn = 1;
    far.m_pcClock = 0;
    far.m_cruIn &= ~2u;
    far.m_cruOut |= 1u;
    far.m_clockType = CIdeCard::clockBq4842;
    far.m_hours = 13, far.m_minutes = 47, far.m_seconds = 59, far.m_hundredths = 42, far.m_date = 28;
    far.m_alarmSeconds = 9, far.m_alarmMinutes = 8, far.m_regA = 0x11, far.m_regB = 0x22, far.m_regC = 0x33;
    far.m_regD = 0x80;
    CIdePageModel page(*rig.app);
    page.OnSetActive();
    const std::pair<int, const char*> fields[] = {
        {M::fHours, "13"},        {M::fMinutes, "47"},      {M::fSeconds, "59"}, {M::fHundredths, "42"},
        {M::fDay, "28"},          {M::fAlarmSeconds, "9"},  {M::fAlarmMinutes, "8"},
        {M::fReg2, "22"},         {M::fReg3, "33"},         {M::fReg4, "80"}};
    for (const auto& [f, text] : fields) EXPECT_EQ(page.m_field[static_cast<std::size_t>(f)], text) << f;
}

}  // namespace

namespace {

// The clock's "Set" on the real console, frame by frame: the registers each chip takes, in
// order, until the read that follows.
TEST(IdePageModel, SetClockFramesForEachChip) {
    struct Case {
        int chip;
        Log writes;
    };
    const Case cases[] = {
        // RTC65271: select, then the byte in both halves; registers 0 to 9, then A and B.
        {1,
         {"remote write >4020 00 00 cru >1D00", "remote write >4030 59 59 cru >1D00",
          "remote write >4020 01 01 cru >1D00", "remote write >4030 09 09 cru >1D00",
          "remote write >4020 02 02 cru >1D00", "remote write >4030 47 47 cru >1D00",
          "remote write >4020 03 03 cru >1D00", "remote write >4030 08 08 cru >1D00",
          "remote write >4020 04 04 cru >1D00", "remote write >4030 09 09 cru >1D00",
          "remote write >4020 05 05 cru >1D00", "remote write >4030 07 07 cru >1D00",
          "remote write >4020 06 06 cru >1D00", "remote write >4030 05 05 cru >1D00",
          "remote write >4020 07 07 cru >1D00", "remote write >4030 28 28 cru >1D00",
          "remote write >4020 08 08 cru >1D00", "remote write >4030 11 11 cru >1D00",
          "remote write >4020 09 09 cru >1D00", "remote write >4030 26 26 cru >1D00",
          "remote write >4020 0A 0A cru >1D00", "remote write >4030 A1 A1 cru >1D00",
          "remote write >4020 0B 0B cru >1D00", "remote write >4030 B2 B2 cru >1D00"}},
        // bq4847: registers 0 to 10, then 11, 12 and 14; never its status register 13.
        {2,
         {"remote write >4020 59 59 cru >1D00", "remote write >4022 09 09 cru >1D00",
          "remote write >4024 47 47 cru >1D00", "remote write >4026 08 08 cru >1D00",
          "remote write >4028 09 09 cru >1D00", "remote write >402A 07 07 cru >1D00",
          "remote write >402C 28 28 cru >1D00", "remote write >402E 15 15 cru >1D00",
          "remote write >4030 05 05 cru >1D00", "remote write >4032 11 11 cru >1D00",
          "remote write >4034 26 26 cru >1D00", "remote write >4036 A1 A1 cru >1D00",
          "remote write >4038 B2 B2 cru >1D00", "remote write >403C D4 D4 cru >1D00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        IdeRig rig;
        rig.card.m_clockType = c.chip;
        rig.Select(2);
        rig.page.OnSetActive();
        const std::pair<int, const char*> fields[] = {
            {M::fHours, "9"},        {M::fMinutes, "47"},      {M::fSeconds, "59"},      {M::fDay, "28"},
            {M::fMonth, "11"},       {M::fYear, "26"},         {M::fAlarmHours, "7"},    {M::fAlarmMinutes, "8"},
            {M::fAlarmSeconds, "9"}, {M::fAlarmDay, "15"},     {M::fReg1, "A1"},         {M::fReg2, "B2"},
            {M::fReg3, "C3"},        {M::fReg4, "D4"}};
        for (const auto& [f, text] : fields) rig.page.m_field[static_cast<std::size_t>(f)] = text;
        rig.page.m_weekday = 4;
        rig.Take();
        rig.page.SetClock();
        Log writes;
        for (const std::string& e : rig.Take()) {
            if (e.rfind("remote read", 0) == 0) break;
            if (e.rfind("remote write", 0) == 0) writes.push_back(e);
        }
        // The read that follows starts with a register select of its own.
        if (writes.size() > c.writes.size()) writes.resize(c.writes.size());
        EXPECT_EQ(writes, c.writes);
    }
}

// A decimal time field gives its number as a byte; a field without a number, a negative
// one or one too large for an int leaves the chip's value as it is.
TEST(IdePageModel, ATimeFieldWritesTheByteOfItsNumber) {
    const struct {
        const char* typed;
        int hours;  // -1: unchanged
    } cases[] = {
        {"21", 21}, {" 7", 7}, {"+9", 9}, {"12abc", 12}, {"300", 300 & 0xFF}, {"2147483647", 0xFF},
        {"-5", -1}, {"x", -1}, {"", -1}, {"2147483648", -1}, {"4294967317", -1}, {"99999999999999999999", -1},
    };
    for (const auto& c : cases) {
        IdeRig rig;
        rig.card.m_clockType = CIdeCard::clockBq4842;
        rig.card.m_pcClock = 0;
        rig.page.OnSetActive();
        rig.card.m_hours = 3;
        rig.page.m_field[M::fHours] = c.typed;
        rig.page.SetClock();
        EXPECT_EQ(rig.card.m_hours, c.hours < 0 ? 3 : c.hours) << c.typed;
    }
}

}  // namespace
