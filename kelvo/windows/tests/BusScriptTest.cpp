// The Bus window's stimulus script on the PIO, RS232 and USB DC tabs of a device set of
// its own: loops, branches, subroutines, substitution, result cells, delays, and the
// script's bounds.
#include "kelvo/windows/tests/BusTestDevices.h"

#include "kelvo/target/tests/TestMachine.h"

#include <gtest/gtest.h>

namespace {

using bus_test::BusTest;

TEST_F(BusTest, ForRunsItsBodyCountPlusOneTimesThenCountTimes) {
    PioInput();
    Rows(2, {{"FOR 3", ""}, {" ", "Wr", "|1 2 3 4 5 6 7 8 9"}, {"NEXT"}, {"STOP"}});
    std::vector<std::string> dirs;
    for (int i = 0; i < 20 && model.m_currentRow != 3; ++i) {
        model.RunScript(false);
        dirs.push_back(model.Cell(0, 2));
    }
    EXPECT_EQ(dirs, (std::vector<std::string>{"03", "02", "01", "00", "03"}));
    EXPECT_EQ(dev.Card().m_pioData, 4);
    EXPECT_EQ(model.Cell(3, 0), ">>");
    // Reached again with "03": three passes.
    model.JumpHere(0);
    for (int i = 0; i < 20 && model.m_currentRow != 3; ++i) model.RunScript(false);
    EXPECT_EQ(dev.Card().m_pioData, 7);
    // Step mode: one row per call, STOP passed.
    model.JumpHere(3);
    model.RunScript(true);
    EXPECT_EQ(model.m_currentRow, 4);
}

TEST_F(BusTest, NestedBlocksFindTheirOwnEnds) {
    PioInput();
    // Hin "H" holds while the handshake-in line is high.
    Rows(2, {{"IF", "", "", "", "L"},     // 0: false while Hin is high
             {"WHILE"},                   // 1
             {"LOOP"},                    // 2
             {"ELSE"},                    // 3
             {"IF", "", "", "", "H"},     // 4: true
             {"FOR 1"},                   // 5
             {"IF !"},                    // 6: never
             {" ", "Wr", "11"},           // 7
             {"ENDIF"},                   // 8
             {" ", "Wr", "22"},           // 9
             {"NEXT"},                    // 10
             {"ELSE"},                    // 11
             {" ", "Wr", "33"},           // 12
             {"ENDIF"},                   // 13
             {"ENDIF"},                   // 14
             {"WHILE !"},                 // 15: false: past its LOOP
             {"WHILE"},                   // 16
             {"LOOP"},                    // 17
             {"LOOP"},                    // 18
             {" ", "Wr", "44"}});         // 19
    dev.Card().SetPioLines(-1, 1, -1);
    std::vector<int> sent;
    for (int i = 0; i < 10 && model.HasRow(model.m_currentRow); ++i) {
        const std::uint64_t before = model.m_lastFrameNs;
        dev.now += 1000;
        model.RunScript(false);
        if (model.m_lastFrameNs != before) sent.push_back(dev.Card().m_pioData);
    }
    EXPECT_EQ(sent, (std::vector<int>{0x22, 0x22, 0x44}));
}

TEST_F(BusTest, ElseIfAfterATakenBranchClosesTheBlock) {
    PioInput();
    auto rows = [this](const char* first) {
        Rows(2, {{first}, {" ", "Wr", "11"}, {"ELSEIF"}, {" ", "Wr", "22"}, {"ELSE"}, {" ", "Wr", "33"}, {"ENDIF"},
                 {"STOP"}});
    };
    for (const char* first : {"IF", "IF !"}) {
        SCOPED_TRACE(first);
        Reset();
        PioInput();
        rows(first);
        std::vector<int> sent;
        for (int i = 0; i < 5 && model.m_currentRow != 7; ++i) {
            const std::uint64_t before = model.m_lastFrameNs;
            dev.now += 1000;
            model.RunScript(false);
            if (model.m_lastFrameNs != before) sent.push_back(dev.Card().m_pioData);
        }
        EXPECT_EQ(sent, std::vector<int>{std::string(first) == "IF" ? 0x11 : 0x22});
        EXPECT_EQ(model.m_currentRow, 7);
    }
    // In step mode the ELSEIF that a false IF reached is tested at the next press.
    Reset();
    PioInput();
    Rows(2, {{"IF !"}, {" ", "Wr", "11"}, {"ELSEIF !"}, {" ", "Wr", "22"}, {"ENDIF"}});
    model.RunScript(true);
    EXPECT_EQ(model.m_currentRow, 2);
    model.RunScript(true);
    EXPECT_EQ(model.m_currentRow, 5);
}

TEST_F(BusTest, GosubFindsItsNameWithItsCaseAndSubstitutesPercent) {
    PioInput();
    Rows(2, {{"GOSUB", "init", "41"},     // 0
             {"GOSUB", "init", "42=x"},   // 1
             {"STOP"},                    // 2
             {"SUB", "Init"},             // 3
             {" ", "Wr", "99"},           // 4
             {"SUBEND"},                  // 5
             {"SUB", "init"},             // 6
             {" ", "Wr", "%"},            // 7
             {"RETURN"}});                // 8
    model.RunScript(false);
    EXPECT_EQ(dev.Card().m_pioData, 0x41);
    EXPECT_EQ(model.Cell(7, 3), "41%");
    EXPECT_EQ(model.m_callDepth, 1);
    model.RunScript(false);
    EXPECT_EQ(dev.Card().m_pioData, 0x42);
    EXPECT_EQ(model.Cell(7, 3), "42%");  // cut before the "="
    model.RunScript(false);
    EXPECT_EQ(model.m_currentRow, 2);
    EXPECT_EQ(model.m_callDepth, 0);
    // A RETURN without a call goes on with the next row; a subroutine run into is skipped.
    model.JumpHere(3);
    model.RunScript(true);
    EXPECT_EQ(model.m_currentRow, 6);
}

TEST_F(BusTest, SixteenNestedGosubsStopAtDepthFifteen) {
    std::vector<std::vector<std::string>> rows;
    for (int k = 1; k <= 16; ++k) {
        rows.push_back({"GOSUB", "n" + std::to_string(k)});
        rows.push_back({"SUB", "n" + std::to_string(k)});
    }
    rows.push_back({"RETURN"});  // row 32
    Rows(1, rows);
    for (int i = 0; i < 16; ++i) model.RunScript(true);
    EXPECT_EQ(model.m_currentRow, 32);
    EXPECT_EQ(model.m_callDepth, 15);
    model.RunScript(true);
    EXPECT_EQ(model.m_currentRow, 29);  // after the fifteenth GOSUB (row 28)
    EXPECT_EQ(model.m_callDepth, 14);
    model.JumpHere(32);
    model.RunScript(true);
    EXPECT_EQ(model.m_currentRow, 27);
}

TEST_F(BusTest, ReturnRefreshesTheCallersResultCells) {
    dev.Card().WriteWord(0x5000, 0x9900, nullptr);
    Rows(2, {{"GOSUB", "get", "v=old", "h=|"},  // 0
             {"GOSUB", "get", "w=", "g=1 |"},   // 1
             {"STOP"},                          // 2
             {"SUB", "get"},                    // 3
             {"rd", "Rd"},                      // 4
             {"RETURN", "rd"}});                // 5
    model.RunScript(false);  // into the subroutine: row 4 reads >99
    dev.Card().WriteWord(0x5000, 0x4200, nullptr);
    Out(bus_test::kCard + 4, 1, 1);
    model.RunScript(false);  // RETURN for row 0, then row 1's call reads >42
    EXPECT_EQ(model.m_currentRow, 5);
    EXPECT_EQ(model.Cell(0, 3), "v=99");
    EXPECT_EQ(model.Cell(0, 4), "h=Low|");
    model.RunScript(false);  // RETURN for row 1, halts on STOP
    EXPECT_EQ(model.m_currentRow, 2);
    EXPECT_EQ(model.Cell(1, 3), "w=42");
    EXPECT_EQ(model.Cell(1, 4), "g=1 High|");
    // An empty label refreshes nothing.
    model.Cell(5, 2).clear();
    dev.Card().WriteWord(0x5000, 0x1100, nullptr);
    model.JumpHere(1);
    model.RunScript(false);
    model.RunScript(false);
    EXPECT_EQ(model.Cell(4, 3), "11");
    EXPECT_EQ(model.Cell(1, 3), "w=42");
}

TEST_F(BusTest, AResultCellOfTheReturnRowItselfStopsCollectingAtItsBound) {
    // A RETURN without a call refreshes its own row; its label names that same row, so each
    // pass would insert the whole cell into itself and double it.
    Rows(2, {{"FOR 30"}, {"RETURN", "N", "a=|"}, {"NEXT"}, {"STOP"}});
    std::size_t longest = 0;
    for (int i = 0; i < 40 && model.m_currentRow != 3; ++i) {
        model.RunScript(false);
        longest = std::max(longest, model.Cell(1, 3).size());
    }
    EXPECT_GT(longest, 3u);  // it did collect
    EXPECT_LE(longest, CBusModel::kMaxResultCell);
    EXPECT_EQ(model.Cell(1, 3).rfind("a=", 0), 0u);
    EXPECT_EQ(model.Cell(1, 3).back(), '|');
}

TEST_F(BusTest, DelaysInTheirFourForms) {
    struct Case {
        const char* when;
        std::uint64_t ns;
    };
    const Case cases[] = {{"100", 256000}, {"100.", 100000}, {"2 msec", 2000000}, {"3000.ms", 3000000000ull}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        Reset();
        Rows(1, {{c.when}, {"STOP"}});
        dev.now = 1000000000ull;
        model.m_lastFrameNs = dev.now;
        dev.now += c.ns - 1;
        model.RunScript(false);
        EXPECT_EQ(model.m_currentRow, 0);
        dev.now += 1;
        model.RunScript(false);
        EXPECT_EQ(model.m_currentRow, 1);
        EXPECT_EQ(model.m_lastFrameNs, dev.now);
        // "Transmit" sends at once.
        model.JumpHere(0);
        model.RunScript(true);
        EXPECT_EQ(model.m_currentRow, 1);
    }
}

TEST_F(BusTest, Rs232ReadRowKeepsTheCharacterForItself) {
    Transmit(1, 0x5A);
    Rows(3, {{"REPEAT"}, {"FOR 0"}, {" ", "Rd"}, {"WAIT", "", "", "", "", "High"}});
    model.RunScript(false);
    EXPECT_EQ(model.Cell(2, 3), "5A");
    // A WAIT takes the next character while it tests it.
    Out(bus_test::kPort1, 0x33, 8);
    model.RunScript(false);
    int ch = 0;
    dev.Card().TakeTransmitted(1, &ch, nullptr, nullptr, nullptr);
    EXPECT_EQ(ch, 0xFF);
    EXPECT_EQ(model.m_currentRow, 4);
}

TEST_F(BusTest, WaitOnTheLastUsbHandshake) {
    Enumerated();
    Rows(0, {{" ", "Rd", "IN", "0", "1", "", "", "", "ACK"}, {"WAIT", "", "", "", "", "", "", "", "ACK"}, {"STOP"}});
    model.RunScript(false);
    model.RunScript(false);
    EXPECT_EQ(model.m_currentRow, 1);  // answered NAK: waits
    TiPacket(2, {7});
    model.JumpHere(0);
    model.RunScript(false);
    model.RunScript(false);
    EXPECT_EQ(model.m_currentRow, 2);
    // Empty patterns pass at once; "!" then waits for ever.
    Rows(0, {{"WAIT !"}, {"WAIT"}});
    model.RunScript(false);
    EXPECT_EQ(model.m_currentRow, 0);
    model.JumpHere(1);
    model.RunScript(false);
    EXPECT_EQ(model.m_currentRow, 2);
}

TEST_F(BusTest, LoopsWithoutFramesEndTheCallWhereTheyComeBack) {
    Rows(1, {{"WHILE"}, {"REPEAT"}, {"UNTIL !"}, {"LOOP"}});
    int ended = 0;
    model.m_onCallEnd = [&ended] { ++ended; };
    model.RunScript(false);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(model.m_currentRow, 1);
    EXPECT_EQ(model.Cell(1, 0), ">>");
    EXPECT_EQ(model.Cell(0, 0), "");
    // An emptied list leaves the current row at -1; the script then starts at row 0.
    model.DeleteSelected({true, true, true, true});
    EXPECT_EQ(model.m_currentRow, -1);
    model.InsertRow(-1);
    model.RunScript(false);
    EXPECT_EQ(model.m_currentRow, 1);
}

TEST_F(BusTest, ScriptOnTheSimulatedMachine) {
    TestMachine machine;
    CSimBusDevices devices(machine.S());
    CBusModel m(devices);
    ASSERT_NE(devices.Rs232(), nullptr);
    ASSERT_NE(devices.UsbDc(), nullptr);
    m.ShowTab(2, false);
    m.InsertRow(-1);
    m.Cell(0, 2) = "Rd";
    machine.S().m_timeNs = 777;
    m.RunScript(true);
    EXPECT_EQ(m.m_lastFrameNs, 777u);
    EXPECT_EQ(m.Cell(0, 4), "Low");
}

}  // namespace
