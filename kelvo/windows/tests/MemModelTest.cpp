#include "kelvo/windows/memory/MemModel.h"

#include "WindowTestApp.h"
#include "kelvo/target/VdpCard.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>

namespace {

class MemModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.m.Put(0x0100, {0x4142, 0x2043, 0x00FF, 0xA020});
        model.SetLines(2);
    }
    WindowTestApp w;
    CMemModel model{*w.app, w.S()};
};

TEST_F(MemModelTest, DumpShowsAddressesHexAndCharacters) {
    model.ShowMemory(0, CMemModel::spCpu, 0x0100, 0, -1);
    ASSERT_EQ(model.m_bytes.size(), 32u);
    EXPECT_EQ(model.m_addressText, "0100\r\n0110");
    EXPECT_EQ(model.m_hexText.substr(0, 24), "41 42 20 43 00 FF A0 20 ");
    const std::string bullet(1, static_cast<char>(149));
    EXPECT_EQ(model.m_charText.substr(0, 8), "AB C" + bullet + bullet + bullet + " ");
    // Biased text takes >60 off: >A0 shows as "@", >20 as the placeholder.
    model.m_textMode = 1;
    model.FormatDump();
    EXPECT_EQ(model.m_charText.substr(6, 2), "@" + bullet);
}

// Each line of the hex column gives the bytes of its row: one digit before a blank is a
// byte, two digits are, whatever stands between the bytes.
TEST_F(MemModelTest, HexColumnParsesEachLineIntoTheBytesOfItsRow) {
    struct Case {
        const char* typed;  // the second line's first bytes, the rest of it as shown
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"5 12", {0x05, 0x12}},
        {"A 0B C", {0x0A, 0x0B, 0x0C}},
        {"ABCD", {0xAB, 0xCD}},
        {"ab cd", {0xAB, 0xCD}},
        {"1\t2", {0x01, 0x02}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        model.m_bytes.assign(32, 0x5A);
        model.FormatDump();
        std::string second = c.typed;
        for (std::size_t k = c.bytes.size(); k < 16; ++k) second += " 5A";
        model.m_hexText = model.m_hexText.substr(0, model.m_hexText.find("\r\n") + 2) + second;
        EXPECT_EQ(model.ParseHexText(), 32);
        std::vector<std::uint8_t> want(32, 0x5A);
        std::copy(c.bytes.begin(), c.bytes.end(), want.begin() + 16);
        EXPECT_EQ(model.m_bytes, want);
        EXPECT_EQ(model.LineMismatch(), "");
    }
}

TEST_F(MemModelTest, CharacterColumnReplacesOnlyPrintableCharacters) {
    model.m_textMode = 1;
    model.m_bytes = {0x20, 0x21, 0x22};
    model.FormatDump();
    model.m_charText = std::string(1, static_cast<char>(149)) + "@A\r\n";
    EXPECT_EQ(model.ParseTextColumn(), 3);
    EXPECT_EQ(model.m_bytes, (std::vector<std::uint8_t>{0x20, 0xA0, 0xA1}));
}

TEST_F(MemModelTest, ScrollingWrapsAtTheEndsOfEachSpace) {
    model.ShowMemory(0, CMemModel::spCpu, 0x0000, 0, -1);
    model.Refresh(-16);
    EXPECT_EQ(model.m_start, 0xFFF0);
    EXPECT_EQ(model.m_address, "FFF0");
    model.Refresh(16);
    EXPECT_EQ(model.m_start, 0x0000);
    model.ShowMemory(0, CMemModel::spVdp, 0x0000, 0, -1);
    model.Refresh(-128);
    EXPECT_EQ(model.m_start, 0x3F80);
}

// The start wraps at the ends of the space, a start of >FFFF included, and the lines read
// on from the space's start past its end.
TEST_F(MemModelTest, ScrollingOntoTheLastAddressAndReadingPastTheEndWrap) {
    w.m.AddRam();
    w.m.Put(0xFFF0, {0xF0F1, 0xF2F3, 0xF4F5, 0xF6F7, 0xF8F9, 0xFAFB, 0xFCFD, 0xFEFF});
    w.m.Put(0x0000, {0x0001, 0x0203});
    w.S().WriteDeviceMemory({0x3F}, spaceVdp, 0x3FFF, 1, 0, -1);
    w.S().WriteDeviceMemory({0x40}, spaceVdp, 0x0000, 1, 0, -1);
    struct Case {
        int space, start;
        std::vector<int> steps;
        int shown;       // the start after the steps
        int firstByte;   // the byte at the start
        int wrappedAt;   // index in the bytes of the space's first byte, -1 none
        int wrappedByte;
    } const cases[] = {
        {CMemModel::spCpu, 0x000F, {-16}, 0xFFFF, 0xFF, 1, 0x00},
        {CMemModel::spCpu, 0x007F, {-128}, 0xFFFF, 0xFF, 1, 0x00},
        {CMemModel::spCpu, 0x0000, {-16}, 0xFFF0, 0xF0, 16, 0x00},
        {CMemModel::spCpu, 0xFFFF, {16}, 0x000F, -1, -1, 0},
        {CMemModel::spCpu, 0xFFF8, {}, 0xFFF8, 0xF8, 8, 0x00},
        {CMemModel::spVdp, 0x000F, {-16}, 0x3FFF, 0x3F, 1, 0x40},
        {CMemModel::spVdp, 0x0000, {-128}, 0x3F80, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        model.ShowMemory(0, c.space, c.start, 0, -1);
        for (int step : c.steps) model.Refresh(step);
        model.FormatDump();
        EXPECT_EQ(model.m_start, c.shown);
        ASSERT_EQ(model.m_bytes.size(), 32u) << "every line has its bytes";
        if (c.firstByte >= 0) {
            EXPECT_EQ(model.m_bytes[0], c.firstByte);
        }
        if (c.wrappedAt >= 0) {
            EXPECT_EQ(model.m_bytes[static_cast<std::size_t>(c.wrappedAt)], c.wrappedByte);
        }
    }
    EXPECT_EQ(model.m_addressText, "3F80\r\n3F90");

    // Set writes the bytes past the end at the start again.
    model.ShowMemory(0, CMemModel::spCpu, 0xFFFE, 0, -1);
    model.m_hexText.replace(0, 11, "11 22 33 44");
    ASSERT_EQ(model.WriteBack(), CMemModel::SetResult::written);
    ByteString back;
    ASSERT_EQ(w.S().ReadDeviceMemory(back, spaceCpu, 0xFFFE, 2, 0, -1), 2);
    EXPECT_EQ(back, (ByteString{0x11, 0x22}));
    ASSERT_EQ(w.S().ReadDeviceMemory(back, spaceCpu, 0x0000, 2, 0, -1), 2);
    EXPECT_EQ(back, (ByteString{0x33, 0x44}));
}

TEST_F(MemModelTest, SetWritesTheBytesAndLogsTheEdit) {
    model.ShowMemory(0, CMemModel::spVdp, 0x0300, 0, -1);
    w.S().m_vdp->m_screenChanged = 0;
    ASSERT_EQ(model.m_hexText.substr(0, 6), "00 00 ");
    // "5", a blank and "12" over the first two bytes: two bytes, the line keeps its sixteen.
    model.m_hexText.replace(0, 5, "5 12");
    const std::string log = w.PatchLog();
    ASSERT_EQ(model.WriteBack(), CMemModel::SetResult::written);
    ByteString vram;
    ASSERT_EQ(w.S().ReadDeviceMemory(vram, 1, 0x0300, 3, 0, -1), 3);
    EXPECT_EQ(vram, (ByteString{0x05, 0x12, 0x00}));
    EXPECT_EQ(w.S().m_vdp->m_screenChanged, 1u);
    const std::string added = w.PatchLog().substr(log.size());
    EXPECT_NE(added.find(">0300-0301"), std::string::npos) << added;
    EXPECT_EQ(added.find("Edit", added.find("Edit") + 1), std::string::npos) << added;

    // Nothing to write: nothing logged.
    const std::string before = w.PatchLog();
    EXPECT_EQ(model.WriteBack(), CMemModel::SetResult::nothingChanged);
    EXPECT_EQ(w.PatchLog(), before);
}

// "Set" writes what the user typed and nothing else: the bytes that differ from the read,
// as runs, at the place of the read; the other bytes of memory stay as they are now, even
// where they changed since the read.
TEST_F(MemModelTest, SetWritesOnlyTheTypedBytesWhereTheyWereRead) {
    w.m.AddRam();
    const std::vector<std::uint16_t> ram(16, 0x5A5A);
    w.m.Put(0xB200, ram);
    w.m.Put(0xB300, ram);
    auto bytes = [&](int address, int count) {
        ByteString b;
        w.S().ReadDeviceMemory(b, spaceCpu, address, count, 0, -1);
        return b;
    };
    model.ShowMemory(0, CMemModel::spCpu, 0xB200, 0, -1);
    // The program changes a counter after the read; the window still shows the old value.
    w.m.Put(0xB210, {0x1234});
    const std::string log = w.PatchLog();

    model.m_bytes[2] = 0x01;                     // typed in the hex column
    model.m_bytes[3] = 0x02;
    model.m_bytes[20] = 0x03;
    model.FormatDump();
    EXPECT_EQ(model.WriteBack(), CMemModel::SetResult::written);
    EXPECT_EQ(bytes(0xB200, 6), (ByteString{0x5A, 0x5A, 0x01, 0x02, 0x5A, 0x5A}));
    EXPECT_EQ(bytes(0xB210, 6), (ByteString{0x12, 0x34, 0x5A, 0x5A, 0x03, 0x5A})) << "the counter stays";
    const std::string added = w.PatchLog().substr(log.size());
    EXPECT_NE(added.find("Edit simulation CPU mem: >B202-B203"), std::string::npos) << added;
    EXPECT_NE(added.find("Edit simulation CPU mem: >B214-B214"), std::string::npos) << added;
    std::size_t edits = 0;
    for (std::size_t at = added.find("Edit"); at != std::string::npos; at = added.find("Edit", at + 1)) ++edits;
    EXPECT_EQ(edits, 2u) << added;

    // The same bytes again: nothing to write, nothing logged.
    const std::string after = w.PatchLog();
    EXPECT_EQ(model.WriteBack(), CMemModel::SetResult::nothingChanged);
    EXPECT_EQ(w.PatchLog(), after);

    // The character column's edits count the same way.
    model.m_charText[15] = 'A';
    model.ParseTextColumn();
    model.FormatDump();
    EXPECT_EQ(model.WriteBack(), CMemModel::SetResult::written);
    EXPECT_EQ(bytes(0xB20E, 2), (ByteString{0x5A, 'A'}));
}

// The text keeps each byte at the place of its row: a column whose lines no longer match
// the rows read (a byte added, lost or typed past the last one read, a line lost, joined or
// added) writes nothing at all, logs nothing, keeps its text for the user to mend and names
// the row where it goes wrong.
TEST_F(MemModelTest, SetRefusesAColumnWhoseLinesDoNotMatchTheRowsRead) {
    w.m.AddRam();
    std::vector<std::uint16_t> words;
    for (int i = 0; i < 24; ++i) words.push_back(static_cast<std::uint16_t>((2 * i) << 8 | (2 * i + 1)));
    w.m.Put(0xB200, words);
    model.SetLines(3);
    auto memory = [&] {
        ByteString b;
        w.S().ReadDeviceMemory(b, spaceCpu, 0xB200, 48, 0, -1);
        return b;
    };
    const ByteString before = memory();
    const std::string oneLess = " where 16 bytes were read: nothing was written. Type over the bytes, or press \"=\" "
                                "to read them again.";
    const struct {
        const char* what;
        void (*change)(std::string& text);  // the text has lines of 48 characters, CR LF between
        std::string said;
    } cases[] = {
        {"a digit added", [](std::string& t) { t.insert(15, "7"); },
         "The line at >B200 of the hexadecimal column holds 17 bytes" + oneLess},
        {"a byte added", [](std::string& t) { t.insert(15, "77"); },
         "The line at >B200 of the hexadecimal column holds 17 bytes" + oneLess},
        {"a blank lost", [](std::string& t) { t.replace(50, 6, "5 1 "); t.erase(51, 1); },
         "The line at >B210 of the hexadecimal column holds 15 bytes" + oneLess},
        {"a byte lost", [](std::string& t) { t.erase(100, 3); },
         "The line at >B220 of the hexadecimal column holds 15 bytes" + oneLess},
        {"a byte past the last one read", [](std::string& t) { t += "77"; },
         "The line at >B220 of the hexadecimal column holds 17 bytes" + oneLess},
        {"two lines joined", [](std::string& t) { t.erase(48, 2); },
         "The line at >B200 of the hexadecimal column holds 32 bytes" + oneLess},
        {"a line lost", [](std::string& t) { t.erase(50, 50); },
         "The hexadecimal column holds 2 lines where 3 were read, from the line at >B210 on: nothing was written. "
         "Type over the bytes, or press \"=\" to read them again."},
        {"a line added", [](std::string& t) { t += "\r\n"; },
         "The hexadecimal column holds 4 lines where 3 were read, from the line at >B230 on: nothing was written. "
         "Type over the bytes, or press \"=\" to read them again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model.ShowMemory(0, CMemModel::spCpu, 0xB200, 0, -1);
        ASSERT_EQ(model.m_hexText.size(), 3u * 48 + 2 * 2);
        const std::vector<std::uint8_t> shown = model.m_bytes;
        const std::string log = w.PatchLog();
        c.change(model.m_hexText);
        const std::string typed = model.m_hexText;
        EXPECT_EQ(model.WriteBack(), CMemModel::SetResult::lineMismatch);
        EXPECT_EQ(model.LineMismatch(), c.said);
        EXPECT_EQ(memory(), before);
        EXPECT_EQ(w.PatchLog(), log);
        EXPECT_EQ(model.m_bytes, shown);
        EXPECT_EQ(model.m_hexText, typed) << "the text stays as typed";
        // Losing the focus keeps the text as typed too, and the bytes as read.
        model.TakeHexColumn();
        EXPECT_EQ(model.m_hexText, typed);
        EXPECT_EQ(model.m_bytes, shown);
    }
}

// The character column is taken line by line too: a character more or less on a line, or a
// line lost, takes nothing; the column's own text stays, the other column is built again.
TEST_F(MemModelTest, CharacterColumnKeepsEachCharacterAtItsRow) {
    w.m.AddRam();
    w.m.Put(0xB200, std::vector<std::uint16_t>(16, 0x4142));
    model.ShowMemory(0, CMemModel::spCpu, 0xB200, 0, -1);
    ASSERT_EQ(model.m_charText, "ABABABABABABABAB\r\nABABABABABABABAB");
    model.m_charText = "ABABAxABABABABAB\r\nABAByBABABABABAB";
    model.TakeCharColumn();
    EXPECT_EQ(model.m_bytes[5], 'x');
    EXPECT_EQ(model.m_bytes[20], 'y');
    EXPECT_EQ(model.m_hexText.substr(15, 3), "78 ") << "the hex column follows";
    const std::vector<std::uint8_t> shown = model.m_bytes;
    for (const char* text : {"ABABAzxABABABABAB\r\nABABABABABABABAB", "ABABABABABABABAB", "ABABABABABABABABABABABABABABABAB",
                             "ABABABABABABABAB\r\nABABABABABABABA"}) {
        SCOPED_TRACE(text);
        model.m_charText = text;
        EXPECT_EQ(model.ParseTextColumn(), -1);
        EXPECT_NE(model.LineMismatch().find("character column"), std::string::npos) << model.LineMismatch();
        model.TakeCharColumn();
        EXPECT_EQ(model.m_charText, text);
        EXPECT_EQ(model.m_bytes, shown);
    }
    // Set takes the hex column: the bytes typed in the character column are written alone.
    model.FormatDump();
    const std::string log = w.PatchLog();
    EXPECT_EQ(model.WriteBack(), CMemModel::SetResult::written);
    EXPECT_EQ(w.m.Word(0xB204), 0x4178);
    EXPECT_EQ(w.m.Word(0xB214), 0x7942);
    const std::string added = w.PatchLog().substr(log.size());
    EXPECT_EQ(added.rfind("Edit simulation CPU mem: >B205-B205\r\nEdit simulation CPU mem: >B214-B214\r\n", 0), 0u)
        << added;
    EXPECT_EQ(added.find("Edit", added.find("B214")), std::string::npos) << added;
}

// A box changed since the read names no place the bytes came from: "Set" writes nothing
// anywhere, logs nothing, says which box, and keeps the edits for the user.
TEST_F(MemModelTest, SetAfterABoxChangedWritesNothing) {
    w.m.AddRam();
    w.m.Put(0xB200, std::vector<std::uint16_t>(16, 0x5A5A));
    w.m.Put(0xB300, std::vector<std::uint16_t>(16, 0xC3C3));
    const struct {
        const char* box;
        void (*change)(CMemModel&);
    } cases[] = {
        {"address", [](CMemModel& m) { m.m_address = "B300"; }},
        {"system", [](CMemModel& m) { m.m_target = 1; }},
        {"memory space", [](CMemModel& m) { m.m_space = CMemModel::spVdp; }},
        {"device", [](CMemModel& m) { m.m_device = 6; }},
        {"page", [](CMemModel& m) { m.m_page = "0002"; }},
        {"address", [](CMemModel& m) { m.m_address = "Curr"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        model.ShowMemory(0, CMemModel::spCpu, 0xB200, 0, -1);
        const std::string log = w.PatchLog();
        model.m_bytes[0] = 0x11;
        model.FormatDump();
        c.change(model);
        EXPECT_EQ(model.WriteBack(), CMemModel::SetResult::placeChanged);
        EXPECT_EQ(model.PlaceChange(),
                  std::string("The ") + c.box + " changed since the bytes were read: press \"=\" to read there first.");
        EXPECT_EQ(model.m_bytes[0], 0x11) << "the edit stays on show";
        ByteString b200, b300;
        w.S().ReadDeviceMemory(b200, spaceCpu, 0xB200, 32, 0, -1);
        w.S().ReadDeviceMemory(b300, spaceCpu, 0xB300, 32, 0, -1);
        EXPECT_EQ(b200, ByteString(32, 0x5A));
        EXPECT_EQ(b300, ByteString(32, 0xC3));
        EXPECT_EQ(w.PatchLog(), log);
    }
    // The address written as another text of the same number is the same place.
    model.ShowMemory(0, CMemModel::spCpu, 0xB200, 0, -1);
    model.m_address = "b200";
    EXPECT_EQ(model.PlaceChange(), "");
}

// "Curr" is where the PC was at the read: the bytes go back there when it has moved since.
TEST_F(MemModelTest, SetAtCurrWritesWhereThePcWasAtTheRead) {
    w.m.AddRam();
    w.m.Put(0xA000, {0x1111, 0x2222});
    w.m.Put(0xA100, {0x3333, 0x4444});
    w.S().m_pc = 0xA000;
    model.ShowMemory(0, CMemModel::spCpu, -1, 0, -1);
    w.S().m_pc = 0xA100;
    model.m_bytes[0] = 0x99;
    model.FormatDump();
    EXPECT_EQ(model.WriteBack(), CMemModel::SetResult::written);
    EXPECT_EQ(w.m.Word(0xA000), 0x9911);
    EXPECT_EQ(w.m.Word(0xA100), 0x3333);
}

TEST_F(MemModelTest, AddressFieldTakesKeywordsAndVdpTableNames) {
    model.m_address = "cur";
    model.CheckAddress();
    EXPECT_EQ(model.m_address, "Curr");
    model.m_address = "0100";
    model.CheckAddress();
    EXPECT_EQ(model.m_address, "0100");
    model.ShowMemory(0, CMemModel::spVdp, 0, 0, -1);
    w.S().m_vdp->m_regs[5] = 0x36;
    model.m_address = "spr";
    model.CheckAddress();
    EXPECT_EQ(model.m_address, "1B00");
}

TEST_F(MemModelTest, ShowMemoryIgnoresUnknownSpacesAndNegativeDevices) {
    model.ShowMemory(0, CMemModel::spCpu, 0x0100, 3, -1);
    model.ShowMemory(0, 3, 0x2000, 4, -1);
    EXPECT_EQ(model.m_address, "0100");
    EXPECT_EQ(model.m_device, 3);
    model.ShowMemory(0, CMemModel::spCpu, 0x0100, -5, -1);
    EXPECT_EQ(model.m_device, 0);
}

TEST_F(MemModelTest, ARecordWithADeviceBeyondTheListShowsTheCurrentDevice) {
    const int cpuDevices = static_cast<int>(w.S().m_deviceNames.size()) + 16;
    const struct {
        int space, device, shown;
    } cases[] = {
        {CMemModel::spCpu, 0x7FFFFFFF, 0},
        {CMemModel::spCpu, cpuDevices, 0},
        {CMemModel::spCpu, cpuDevices - 1, cpuDevices - 1},  // the last CRU base
        {CMemModel::spGrom, 0x7FFFFFF0, 0},
        {CMemModel::spGrom, 23, 0},
        {CMemModel::spGrom, 22, 22},
        {CMemModel::spVdp, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        plat::CArchive out;
        for (int v : {2, 0, c.space, 0x1000, c.device, -1, 0}) out.WriteValue<std::int32_t>(v);
        CMemModel back(*w.app, w.S());
        plat::CArchive in(out.Data());
        back.Serialize(in);
        EXPECT_EQ(back.m_space, c.space);
        EXPECT_EQ(back.m_device, c.shown);
        EXPECT_EQ(back.m_address, "1000");
    }
}

TEST_F(MemModelTest, SavedTextHasTheHeaderOfItsSpaceAndTheHexColumn) {
    model.FillLists();
    model.m_address = "Curr";
    model.m_page = "Curr";
    model.m_hexText = "01 02 ";
    EXPECT_EQ(model.SaveText(), "@>Curr  Page:Curr  Device:Current\r\n\r\n01 02 ");
    model.DeviceChosen();  // "Current" chosen: no label, no device named
    EXPECT_EQ(model.SaveText(), "@>Curr  Curr  Device:none\r\n\r\n01 02 ");
    model.m_space = CMemModel::spGrom;
    model.FillLists();
    model.m_address = "6000";
    model.m_hexText.clear();
    EXPECT_EQ(model.SaveText(), "G@>6000  Base:Any  Device:Current\r\n\r\n");
    model.m_space = CMemModel::spVdp;
    model.FillLists();
    EXPECT_EQ(model.SaveText(), "V@>6000\r\n\r\n");
}

TEST_F(MemModelTest, WorkspaceRecordRestoresAnyAsCurr) {
    model.m_space = CMemModel::spGrom;
    model.FillLists();
    model.m_address = "6000";
    plat::CArchive out;
    model.Serialize(out);
    ASSERT_EQ(out.Data().size(), 28u);
    CMemModel back(*w.app, w.S());
    plat::CArchive in(out.Data());
    back.Serialize(in);
    EXPECT_EQ(back.m_space, CMemModel::spGrom);
    EXPECT_EQ(back.m_address, "6000");
    EXPECT_EQ(back.m_page, "Curr");
    EXPECT_EQ(back.m_lines, 2);
}

}  // namespace
