// The CRU map's model: filling from the cards and the remote table, the address fields,
// the conflict check and applying, and the command's loop back to the dialog.
#include "kelvo/engine/CruSetup.h"

#include "kelvo/engine/CommandIds.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/ConsoleCard.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/tests/TestMachine.h"
#include "platform/UserPrompt.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using M = CCruSetupModel;

// Side 0 is the simulation and side 1 the remote console. The model is a snapshot taken in SetUp,
// so a test that changes a card or the remote table afterwards has to call Fill again to see it.
class CruSetupTest : public ::testing::Test {
protected:
    void SetUp() override { model.Fill(m.S(), &remote); }
    CCard& Card(CSimulator::Slot s) { return *m.S().m_devices[s]; }
    // m_texts and m_values are flat arrays holding the sides of one pair next to each other.
    static int Value(int pair, int side) { return pair * M::kSides + side; }

    TestMachine m;
    CRemoteSystem remote;
    M model;
};

TEST_F(CruSetupTest, AddressFieldsAsTyped) {
    struct Case {
        const char* typed;
        const char* shown;
        int stored;
    };
    // The text shows four hex digits, while the stored value can be wider: "12345" shows 2345 but
    // keeps 0x12345. Digits are hex unless a trailing point makes them decimal, so "10." is 000A.
    // A minus or tilde result is cut to 16 bits, and -1 is kept for "none".
    const Case cases[] = {
        {"No", "none", -1},     {"  nONe ", "none", -1}, {">1F", "001F", 0x1F},  {"-2", "FFFE", 0xFFFE},
        {"~1", "FFFE", 0xFFFE}, {"+22", "0022", 0x22},   {"10.", "000A", 10},    {"12345", "2345", 0x12345},
        // Nothing readable: the field's text and value stay.
        {"xyz", "0400", 0x400}, {"", "0400", 0x400},
    };
    const int index = Value(M::pairWait1, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Restored for each row, because the unreadable inputs are judged by what they leave
        // behind.
        model.m_texts[index] = "0400";
        model.m_values[index] = 0x400;
        model.TakeAddress(index, c.typed);
        EXPECT_EQ(model.m_texts[index], c.shown);
        EXPECT_EQ(model.m_values[index], c.stored);
    }
}

TEST_F(CruSetupTest, FillingShowsEachCardsEntry) {
    // As the roster starts: the RAMdisk, SAMS, GramKarte and p-code card off, the RS232
    // card at >1300, the 32K card on; the remote table's defaults.
    EXPECT_EQ(model.Choice(M::rowRamdisk, 0), 0);
    // The RS232 row has its own short list in which entry 1 is >1300; it does not count up from
    // >1000 as the Ramdisk and IDE rows do.
    EXPECT_EQ(model.Choice(M::rowRs232, 0), 1);
    EXPECT_EQ(model.Choice(M::rowMem32k, 0), 1);
    EXPECT_EQ(model.Choice(M::rowPcode, 0), 0);
    EXPECT_EQ(model.Choice(M::rowPgram, 0), 0);
    // On the rows listing every base, 0 is off and entry n is >1000 + (n-1) * >100. For >1D00 that
    // is 0xD + 1 = 0xE.
    EXPECT_EQ(model.Choice(M::rowIde, 1), 0xE);  // >1D00
    EXPECT_EQ(model.Choice(M::rowRs232, 1), 1);
    EXPECT_EQ(model.Choice(M::rowMem32k, 1), 1);   // non-zero: fitted
    EXPECT_EQ(model.Choice(M::rowPcode, 1), 1);    // >1F00
    EXPECT_EQ(model.Choice(M::rowRamdisk, 1), 1);  // >1000
    EXPECT_EQ(model.m_texts[Value(M::pairWait1, 0)], "0400");
    EXPECT_EQ(model.m_texts[Value(M::pairEeprom, 0)], "0034");
    EXPECT_EQ(model.m_texts[Value(M::pairInterrupts, 1)], "none");

    Card(CSimulator::slotKarte).m_switchedOn = 1;
    Card(CSimulator::slotKarte).m_cruBase = 0x1B00;
    // The two entries mark absence differently: 0 means no 32K card, while the p-code card is off
    // at 0x2000.
    remote.m_cruTable[6] = 0;
    remote.m_cruTable[7] = 0x2000;
    model.Fill(m.S(), &remote);
    EXPECT_EQ(model.Choice(M::rowKarte, 0), 0xC);
    EXPECT_EQ(model.Choice(M::rowMem32k, 1), 0);
    EXPECT_EQ(model.Choice(M::rowPcode, 1), 0);
}

TEST_F(CruSetupTest, EdgeCasesOfTheDialog) {
    // The typed fields ("No", >1F, -2) are in AddressFieldsAsTyped; these are the card rows.
    struct Case {
        const char* name;
        std::function<void(CSimulator&)> before;  // on the machine, before filling
        std::function<void(M&)> choose;           // in the dialog
        std::vector<std::string> warnings;
        std::function<void(CSimulator&, const M&)> after;  // once applied
    };
    const Case cases[] = {
        {"1300 for the remote RS232 card and the remote Ramdisk", [](CSimulator&) {},
         [](M& m) {
             // Different numbers for one base: entry 1 of the RS232 row and entry 4 of the Ramdisk
             // row, >1000 + 3 * >100, are both >1300.
             m.Choice(M::rowRs232, 1) = 1;
             m.Choice(M::rowRamdisk, 1) = 4;
         },
         {"CRU conflict in remote TI-99/4a: >1300"}, [](CSimulator&, const M&) {}},
        {"the same in the simulation is not counted", [](CSimulator&) {},
         [](M& m) {
             // The simulated RS232 card takes no part in the conflict count, so no warning comes
             // and both cards are really placed on >1300.
             m.Choice(M::rowRs232, 0) = 1;
             m.Choice(M::rowRamdisk, 0) = 4;
         },
         {},
         [](CSimulator& t, const M&) {
             EXPECT_EQ(t.m_devices[CSimulator::slotRamdisk]->m_cruBase, 0x1300);
             EXPECT_EQ(t.m_devices[CSimulator::slotRs232]->m_cruBase, 0x1300);
         }},
        {"a simulated RS232 card elsewhere shows no selection and OK sets >2000",
         [](CSimulator& t) { t.m_devices[CSimulator::slotRs232]->m_cruBase = 0x1400; }, [](M&) {}, {},
         [](CSimulator& t, const M& m) {
             // Apply writes to the machine only; the model still holds the missing selection
             // afterwards.
             EXPECT_EQ(m.Choice(M::rowRs232, 0), M::kNoSelection);
             EXPECT_EQ(t.m_devices[CSimulator::slotRs232]->m_cruBase, 0x2000);
         }},
        {"1400 for the simulated SAMS places it at >1E00", [](CSimulator&) {},
         [](M& m) { m.Choice(M::rowSams, 0) = 5; }, {},
         [](CSimulator& t, const M&) {
             EXPECT_EQ(t.m_devices[CSimulator::slotSams]->m_cruBase, 0x1E00);
             EXPECT_GT(t.m_devices[CSimulator::slotSams]->m_switchedOn, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMachine machine;  // each case on a console and a remote table as they start
        CRemoteSystem console;
        c.before(machine.S());
        M dialog;
        dialog.Fill(machine.S(), &console);
        c.choose(dialog);
        // The conflict check works from the choices alone, so it can run before anything has been
        // applied.
        EXPECT_EQ(dialog.Conflicts(), c.warnings);
        dialog.Apply(machine.S(), &console);
        c.after(machine.S(), dialog);
    }
}

// Neither base is in the Ramdisk row's list for its side. Applying must skip such a row, or merely
// opening the dialog and pressing OK would move the card. The switch count of 3 also has to
// survive, since switching on afresh would give 1.
TEST_F(CruSetupTest, ARamdiskWithoutAnEntryIsLeftAsItWas) {
    CCard& hrd = Card(CSimulator::slotRamdisk);
    hrd.m_cruBase = 0x1E00;
    hrd.m_switchedOn = 3;
    remote.m_cruTable[1] = 0x1900;
    model.Fill(m.S(), &remote);
    EXPECT_EQ(model.Choice(M::rowRamdisk, 0), M::kNoSelection);
    EXPECT_EQ(model.Choice(M::rowRamdisk, 1), M::kNoSelection);
    model.Apply(m.S(), &remote);
    EXPECT_EQ(hrd.m_cruBase, 0x1E00);
    EXPECT_EQ(hrd.m_switchedOn, 3);
    EXPECT_EQ(remote.m_cruTable[1], 0x1900);
}

TEST_F(CruSetupTest, ConflictsCountedPerSystem) {
    struct Case {
        const char* name;
        std::function<void(M&)> choose;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"simulation: Ramdisk and USB-SM at >1400",
         [](M& m) {
             m.Choice(M::rowRamdisk, 0) = 5;
             m.Choice(M::rowUsbsm, 0) = 5;
         },
         {"CRU conflict in emulation: >1400"}},
        {"simulation: GramKarte and SAMS are not counted",
         [](M& m) {
             // All three are put on entry 0xF, >1E00, yet only the IDE card is counted there, and
             // one card alone is no conflict.
             m.Choice(M::rowKarte, 0) = 0xF;
             m.Choice(M::rowSams, 0) = 0xF;
             m.Choice(M::rowIde, 0) = 0xF;
         },
         {}},
        {"remote: an enabled p-code card and the HSGPL card at >1F00",
         [](M& m) {
             // The p-code row is an on/off choice, and on stands for >1F00. The HSGPL row reaches
             // the same base with its last entry, 0x10.
             m.Choice(M::rowPcode, 1) = 1;
             m.Choice(M::rowHsgpl, 1) = 0x10;
         },
         {"CRU conflict in remote TI-99/4a: >1F00"}},
        {"both, simulation first",
         [](M& m) {
             // Remote RS232 entry 2 is >1500, the same base as entry 6 of the P-GRAM row. The
             // remote choices are made first here, yet the simulation's warning must still lead
             // the list.
             m.Choice(M::rowRs232, 1) = 2;
             m.Choice(M::rowPgram, 1) = 6;
             m.Choice(M::rowIde, 0) = 0xB;
             m.Choice(M::rowUsbsm, 0) = 0xB;
         },
         {"CRU conflict in emulation: >1A00", "CRU conflict in remote TI-99/4a: >1500"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        M fresh;
        // This model is never filled, so each row is set to off and only the rows chosen by the
        // case can collide.
        for (int r = 0; r < M::cardRows; ++r) fresh.Choice(r, 0) = fresh.Choice(r, 1) = 0;
        c.choose(fresh);
        EXPECT_EQ(fresh.Conflicts(), c.expected);
    }
}

TEST_F(CruSetupTest, ApplyingReachesCardsTableAndSwitchBitsInTheirOrders) {
    // Clears the remote choices taken over from the defaults, so that each entry checked below
    // comes from a choice made here.
    for (int r = 0; r < M::cardRows; ++r) model.Choice(r, 1) = 0;
    model.Choice(M::rowRamdisk, 0) = 3;  // >1200, on
    model.Choice(M::rowKarte, 0) = 0;    // off
    model.Choice(M::rowPcode, 0) = 1;
    model.Choice(M::rowMem32k, 0) = 0;
    model.Choice(M::rowIde, 1) = 0xD;  // >1C00
    model.Choice(M::rowMem32k, 1) = 1;
    model.Choice(M::rowRs232, 1) = 2;
    for (int pair = 0; pair < M::switchPairs; ++pair) {
        // Every field gets a value naming its side and pair, such as 0x203 for pair 3 on the
        // remote. A value landing in the wrong slot is then recognisable.
        model.m_values[Value(pair, 0)] = 0x100 + pair;
        model.m_values[Value(pair, 1)] = 0x200 + pair;
    }
    // Set after filling on purpose: Apply has to read the card's present state. The sign of
    // m_switchedOn carries on or off and the magnitude is kept, so 4 becomes -4.
    Card(CSimulator::slotKarte).m_switchedOn = 4;
    model.Apply(m.S(), &remote);

    EXPECT_EQ(Card(CSimulator::slotRamdisk).m_cruBase, 0x1200);
    EXPECT_EQ(Card(CSimulator::slotRamdisk).m_switchedOn, 1);
    EXPECT_EQ(Card(CSimulator::slotKarte).m_switchedOn, -4) << "off, keeping its magnitude";
    EXPECT_EQ(Card(CSimulator::slotPcode).m_cruBase, 0x1F00);
    EXPECT_GT(Card(CSimulator::slotPcode).m_switchedOn, 0);
    EXPECT_EQ(Card(CSimulator::slotMem32k).m_switchedOn, -2);
    EXPECT_EQ(remote.m_cruTable[2], 0x1C00);
    // The IDE card keeps its own copy of the base, which must change together with table entry 2.
    EXPECT_EQ(remote.m_ideCard.m_cru, 0x1C00);
    EXPECT_EQ(remote.m_cruTable[1], 0x2000);
    // Here 0x2000 means the 32K card is fitted, while the same number in entries 1 and 7 means
    // switched off.
    EXPECT_EQ(remote.m_cruTable[6], 0x2000);
    EXPECT_EQ(remote.m_cruTable[5], 0x1500);
    EXPECT_EQ(remote.m_cruTable[7], 0x2000);

    const CConsoleCard& console = *m.S().m_console;
    EXPECT_EQ(console.m_secondPageAddress, 0x100);
    EXPECT_EQ(console.m_highSpeedAddress, 0x101);
    EXPECT_EQ(console.m_nmiAddress, 0x102);
    for (int n = 0; n < 4; ++n) EXPECT_EQ(console.m_waitStateAddress[n], 0x103 + n) << n;
    // Wait state #1 to #4, EEPROM, NMI, high speed.
    const int remoteOrder[] = {0x203, 0x204, 0x205, 0x206, 0x200, 0x202, 0x201};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(remote.m_switchCru[i], remoteOrder[i]) << i;

    // Filling a second model from what was applied must give the same switch values, which checks
    // that Fill and Apply use matching orders on both sides.
    M again;
    again.Fill(m.S(), &remote);
    EXPECT_EQ(again.m_values, model.m_values);
}

TEST_F(CruSetupTest, NewSwitchAddressesTakeEffectAtTheNextAccess) {
    CConsoleCard& console = *m.S().m_console;
    M set;
    set.Fill(m.S(), &remote);
    set.m_values[Value(M::pairHighSpeed, 0)] = 0x0400;  // an output bit the console holds
    console.m_clockPeriod = 0;                           // the period follows the switch
    EXPECT_EQ(m.S().ClockPeriod(), 333);
    // The bit is set while the switch still has its old address, so the period stays at 333. Once
    // Apply moves the switch to 0x0400, the bit already held there counts and the period drops to
    // 250 without another write.
    m.S().WriteCru(0x0400, 1, 1, 1);
    EXPECT_EQ(m.S().ClockPeriod(), 333);
    set.Apply(m.S(), &remote);
    EXPECT_EQ(console.m_highSpeedAddress, 0x0400);
    EXPECT_EQ(m.S().ClockPeriod(), 250);
}

// Plays the user at the CRU map. The first run puts the simulated Ramdisk and IDE card on entry 2,
// >1100, and later runs change nothing. A run answers OK while the count of runs is within okRuns,
// and Cancel after that.
class CruShell : public CAppShell {
public:
    void UpdateAllDocuments(bool) override { ++updates; }
    void PostAgain(unsigned, int) override {}
    bool RunTraceSetup(CTraceSetup&) override { return false; }
    void OpenUrl(const std::string&) override {}
    void ReactivateDevicePage() override { ++pageReads; }
    bool RunCruMap(CCruSetupModel& model) override {
        // Noted on entry, before any change, so seen shows what each opening of the dialog
        // presented.
        seen.push_back(model.Choice(M::rowRamdisk, 0));
        if (runs++ == 0) {
            model.Choice(M::rowRamdisk, 0) = 2;
            model.Choice(M::rowIde, 0) = 2;
        }
        return runs <= okRuns;
    }
    int runs = 0, okRuns = 2, updates = 0, pageReads = 0;
    std::vector<int> seen;
};

TEST_F(CruSetupTest, CancelOnAWarningShowsTheDialogAgainWithTheChoices) {
    CDebuggerApp app(m.S());
    app.InitInstance(m.folder.Path());
    app.SetRemote(&remote);
    CruShell shell;
    app.SetShell(&shell);
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    // The first warning is cancelled, which reopens the dialog, and the second is accepted, which
    // applies the conflicting choice.
    prompt.Queue(plat::PromptAnswer::Cancel);
    prompt.Queue(plat::PromptAnswer::Ok);
    ASSERT_TRUE(app.OnCommand(cmd::CruMap));
    // The second opening starts from entry 2 and not from 0, so one model is carried through the
    // loop and is not refilled from the cards.
    EXPECT_EQ(shell.seen, (std::vector<int>{0, 2}));
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[0].text, "CRU conflict in emulation: >1100");
    EXPECT_EQ(prompt.asked[0].buttons, plat::PromptButtons::OkCancel);
    // Accepted: both cards on the same base.
    EXPECT_EQ(Card(CSimulator::slotRamdisk).m_cruBase, 0x1100);
    EXPECT_EQ(shell.updates, 1);
    EXPECT_EQ(shell.pageReads, 1) << "an open Devices page shows the new bases";

    // Cancel in the dialog changes nothing.
    shell.runs = 5;
    // With runs at 5 the next run makes no choices and returns false. The base is moved to >1500
    // by hand because the abandoned model was filled from it, and a stray Apply of older choices
    // would show.
    Card(CSimulator::slotRamdisk).m_cruBase = 0x1500;
    ASSERT_TRUE(app.OnCommand(cmd::CruMap));
    EXPECT_EQ(Card(CSimulator::slotRamdisk).m_cruBase, 0x1500);
    EXPECT_EQ(shell.pageReads, 1);
    // The shell is declared after app and so is destroyed first; detaching it keeps app from
    // holding a dangling pointer.
    app.SetShell(nullptr);
}

}  // namespace
