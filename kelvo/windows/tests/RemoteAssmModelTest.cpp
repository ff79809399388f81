// The Disassembly window's model on the remote console: rows read through frames, the
// remote PC marked, a remote breakpoint shown with the instruction it replaced.
#include "kelvo/target/Bp.h"
#include "kelvo/windows/disassembly/AssmModel.h"
#include "kelvo/windows/tests/ModelOnRecordingLink.h"

#include <gtest/gtest.h>

namespace {

using RemoteAssmModel = ModelOnRecordingLink<CAssmModel>;

TEST_F(RemoteAssmModel, RowsComeFromTheConsole) {
    remote.m_pc = 0xB000;
    remote.AssumeStateRead();  // the scripted console's PC is the test's
    CBp bp;
    bp.m_type = CBp::tRemotePc;
    bp.m_active = 1;
    bp.m_savedWord = 0x0581;  // INC R1
    remote.m_breakpoints[0xB004] = &bp;
    model.m_address = "Curr";
    model.m_page = "Any";
    model.m_lines = 2;
    link.ReplyWords({0x0201, 0x1234, 0x2C40});          // LI R1,>1234 at >B000
    link.ReplyWords({0x2C40, 0x0000, 0x0000});          // the breakpoint at >B004
    model.Fill(0);
    ASSERT_EQ(model.m_rows.size(), 2u);
    EXPECT_EQ(model.m_rows[0].addr, "B000 ->");  // the remote console's PC
    EXPECT_NE(model.m_rows[0].text.find("LI"), std::string::npos);
    EXPECT_EQ(model.m_rows[1].address, 0xB004);
    EXPECT_EQ(model.m_rows[1].bp, "*");
    EXPECT_NE(model.m_rows[1].text.find("INC"), std::string::npos);
    EXPECT_EQ(model.m_rows[1].addr, "B004");
    const std::vector<std::uint8_t> firstFrame = {0, 2, 0, 6, 0xB0, 0x00};
    EXPECT_TRUE(std::equal(firstFrame.begin(), firstFrame.end(), link.sent.begin()));

    // The program overwrote the breakpoint's XOP: the row shows the word in memory and
    // no breakpoint.
    link.ReplyWords({0x0201, 0x1234, 0x0580});
    link.ReplyWords({0x0580, 0x0000, 0x0000});  // INC R0 where the XOP was
    model.Fill(0);
    ASSERT_EQ(model.m_rows.size(), 2u);
    EXPECT_EQ(model.m_rows[1].bp, "");
    EXPECT_EQ(model.m_rows[1].values, ">0580");
    remote.m_breakpoints.clear();
}

TEST_F(RemoteAssmModel, SuperAmsShowsTheConsolesPageOfTheStart) {
    model.m_address = "2000";
    model.m_device = 4;  // "SuperAMS"
    link.ReplyWords({0x0042});
    EXPECT_EQ(model.ResolveStart(0), 0x2000);
    EXPECT_EQ(model.m_currentPage, "0042");
}

}  // namespace
