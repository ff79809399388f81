// The Memory window's model on the remote console: its reads and writes are frames.
#include "kelvo/windows/memory/MemModel.h"
#include "kelvo/windows/tests/ModelOnRecordingLink.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using RemoteMemModel = ModelOnRecordingLink<CMemModel>;

TEST_F(RemoteMemModel, ReadsAndWritesTheConsoleThroughFrames) {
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
    EXPECT_EQ(model.WriteBack(), CMemModel::SetResult::written);
    ASSERT_EQ(link.sent.size(), 6u + 16u);
    EXPECT_EQ(link.sent[1], 0x0A);
    EXPECT_EQ(link.sent.back(), 0x42);

    // One byte typed: one frame of one byte, at the place it was read.
    link.sent.clear();
    model.m_bytes[5] = 0x99;
    model.FormatDump();
    EXPECT_EQ(model.WriteBack(), CMemModel::SetResult::written);
    EXPECT_EQ(link.sent, (std::vector<std::uint8_t>{0, 0x0A, 0, 1, 0xB0, 0x05, 0x99}));
    EXPECT_NE(w.PatchLog().find("B005-B005"), std::string::npos) << w.PatchLog();

    // A console that does not take the edit: nothing logged as done.
    const std::string before = w.PatchLog();
    link.sent.clear();
    link.failAt = 0;
    model.m_bytes[6] = 0x77;
    model.FormatDump();
    EXPECT_EQ(model.WriteBack(), CMemModel::SetResult::failed);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(w.PatchLog(), before);

    // "Curr" is the console's PC, which it has not told yet: nothing read, nothing to set.
    link.failAt = -1;
    model.m_address = "Curr";
    model.Refresh(0);
    link.sent.clear();
    model.m_hexText = "01 02";
    EXPECT_EQ(model.WriteBack(), CMemModel::SetResult::notRead);
    EXPECT_TRUE(link.sent.empty());
}

// A read that the console cut short shows only the bytes it gave, and only those have a
// place to go back to: a byte typed past them sends nothing and logs nothing; one typed over
// them is sent alone, at its place.
TEST_F(RemoteMemModel, OnlyTheBytesOfAShortReadCanBeWritten) {
    model.m_address = "B000";
    model.m_page = "Any";
    model.SetLines(2);
    link.replies.assign(20, 0x41);
    model.Refresh(0);
    model.FormatDump();
    ASSERT_EQ(model.m_bytes.size(), 20u);
    ASSERT_EQ(model.m_hexText.substr(model.m_hexText.find("\r\n")), "\r\n41 41 41 41 ");

    const std::string log = w.PatchLog();
    for (const char* past : {"77", " 77", "\r\n77"}) {
        SCOPED_TRACE(past);
        model.FormatDump();
        model.m_hexText += past;
        link.sent.clear();
        EXPECT_EQ(model.WriteBack(), CMemModel::SetResult::lineMismatch);
        EXPECT_NE(model.LineMismatch().find(std::strcmp(past, "\r\n77") ? "at >B010" : "from the line at >B020"),
                  std::string::npos)
            << model.LineMismatch();
        EXPECT_TRUE(link.sent.empty());
        EXPECT_EQ(w.PatchLog(), log);
        EXPECT_EQ(model.m_bytes.size(), 20u);
    }

    model.FormatDump();
    model.m_hexText.replace(model.m_hexText.size() - 3, 2, "99");
    link.sent.clear();
    EXPECT_EQ(model.WriteBack(), CMemModel::SetResult::written);
    EXPECT_EQ(link.sent, (std::vector<std::uint8_t>{0, 0x0A, 0, 1, 0xB0, 0x13, 0x99}));
    EXPECT_NE(w.PatchLog().find("Edit TI99/4a CPU mem: >0000:B013-B013"), std::string::npos) << w.PatchLog();
}

TEST_F(RemoteMemModel, SuperAmsShowsTheConsolesPageOfTheAddress) {
    model.m_address = "3000";
    model.m_device = 4;  // "SuperAMS"
    link.ReplyWords({0x0213});
    EXPECT_EQ(model.ResolveStart(0), 0x3000);
    EXPECT_EQ(model.m_currentPage, "0213");
    // The mapper register of >3000 is the word at >5FE6 ...
    EXPECT_EQ(link.sent, (std::vector<std::uint8_t>{0, 2, 0, 2, 0x5F, 0xE6}));
    // ... and a card without pages shows none and asks nothing.
    link.sent.clear();
    model.m_device = 6;
    model.ResolveStart(0);
    EXPECT_EQ(model.m_currentPage, "");
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(RemoteMemModel, GromCurrIsTheAddressOfThePortThePageFieldNames) {
    model.m_space = CMemModel::spGrom;
    model.FillLists();
    model.m_address = "Curr";
    model.m_page = "9804";
    link.ReplyWords({0x6011});  // the port answers the address of the next byte
    EXPECT_EQ(model.ResolveStart(0), 0x6010);
    // A read of two bytes at the read-address port of base >9804.
    EXPECT_EQ(link.sent, (std::vector<std::uint8_t>{0, 4, 0, 2, 0x98, 0x06}));

    // "Curr" as base: the word at >83FA; a console that does not answer gives no start,
    // so "Set" writes and logs nothing.
    model.m_page = "Curr";
    link.sent.clear();
    EXPECT_EQ(model.ResolveStart(0), -1);
    model.Refresh(0);
    model.m_hexText = "01 02";
    EXPECT_EQ(model.WriteBack(), CMemModel::SetResult::notRead);
    EXPECT_EQ(w.PatchLog().find("Edit"), std::string::npos);
}

}  // namespace
