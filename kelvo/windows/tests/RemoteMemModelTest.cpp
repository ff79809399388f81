// The Memory window's model on the remote console: its reads and writes are frames.
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/tests/RecordingLink.h"
#include "kelvo/windows/memory/MemModel.h"
#include "kelvo/windows/tests/WindowTestApp.h"

#include <gtest/gtest.h>

namespace {

TEST(RemoteMemModel, ReadsAndWritesTheConsoleThroughFrames) {
    WindowTestApp w;
    CRecordingLink link;
    CRemoteSystem remote;
    remote.SetLink(&link);
    w.app->SetRemote(&remote);
    CMemModel model(*w.app, w.S());
    model.m_target = 1;
    model.m_space = CMemModel::spCpu;
    model.m_address = "B000";
    model.m_page = "Any";
    model.SetLines(1);
    link.replies.assign(16, 0x41);
    model.Refresh(0);
    EXPECT_EQ(link.sent, (std::vector<std::uint8_t>{0, 2, 0, 0x10, 0xB0, 0}));
    ASSERT_EQ(model.m_bytes.size(), 16u);
    EXPECT_EQ(model.m_bytes[0], 0x41);

    link.sent.clear();
    model.m_bytes.assign(16, 0x42);
    model.FormatDump();  // the edit goes through the hex column
    EXPECT_TRUE(model.WriteBack());
    ASSERT_EQ(link.sent.size(), 6u + 16u);
    EXPECT_EQ(link.sent[1], 0x0A);
    EXPECT_EQ(link.sent.back(), 0x42);

    // "Curr" is the console's PC; a console that does not answer takes no edit.
    remote.m_pc = 0x6000;
    model.m_address = "Curr";
    link.sent.clear();
    link.failAt = 0;
    EXPECT_FALSE(model.WriteBack());
    EXPECT_TRUE(link.sent.empty());
    w.app->SetRemote(nullptr);
}

}  // namespace
