// The Disassembly window's commands on the simulation and on a console that runs the hook:
// PC breakpoints on a row, patches from the "Disassembly" and "Values" cells (and what an
// unchanged cell does not write), comments, Jump here and Run to here.
#include "kelvo/target/Bp.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/windows/breakpoints/BpFile.h"
#include "kelvo/windows/breakpoints/BpModel.h"
#include "kelvo/windows/breakpoints/BreakpointDlgModel.h"
#include "platform/Archive.h"
#include "kelvo/windows/disassembly/AssmCommandsModel.h"
#include "kelvo/windows/disassembly/AssmModel.h"
#include "kelvo/windows/tests/AssmOnHookConsole.h"
#include "kelvo/windows/tests/WindowTestApp.h"
#include "platform/UserPrompt.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

class AssmCommandsTest : public ::testing::Test {
protected:
    AssmCommandsTest() : model(*w.app, w.S()), commands(*w.app, model), guard(prompt) {
        w.m.AddRam();
        // LI R1,>1234 / INC R1 / JMP $-2 at >A000, in the 32K expansion.
        w.m.Put(0xA000, {0x0201, 0x1234, 0x0581, 0x10FE});
        model.m_address = "A000";
        model.m_page = "Curr";
        model.m_lines = 4;
        model.Fill(0);
    }
    int RowOf(int address) const {
        for (std::size_t i = 0; i < model.m_rows.size(); ++i)
            if (model.m_rows[i].address == address) return static_cast<int>(i);
        return -1;
    }
    // Types text into a cell and presses Enter.
    int Edit(int row, int column, const std::string& text) {
        EXPECT_TRUE(commands.OpenEditor(row, column));
        commands.m_editText = text;
        return commands.Apply(true);
    }
    std::string Patches() {
        const std::string log = w.PatchLog();
        std::string lines;
        for (std::size_t pos = log.find("Patch"); pos != std::string::npos; pos = log.find("Patch", pos + 1))
            lines += log.substr(pos, log.find('\n', pos) - pos) + "\n";
        return lines;
    }

    WindowTestApp w;
    CAssmModel model;
    CAssmCommands commands;
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard;
};

TEST_F(AssmCommandsTest, ValuesParseIntoBytes) {
    struct Case {
        const char* text;
        Bytes bytes;
    };
    const Case cases[] = {
        {"0460 A000", {0x04, 0x60, 0xA0, 0x00}}, {"5", {0x05}},           {">0200,>1234", {0x02, 0x00, 0x12, 0x34}},
        {">02,03", {0x02, 0x03}},               {"12345", {0x23, 0x45}}, {"", {}},
        {"AB xyz 12", {0xAB}},                   {"  >7,  >FF", {0x07, 0xFF}},
        // Three digits make a word; a number of any length gives the bytes of its lower 16 bits.
        {"abc\t>d", {0x0A, 0xBC, 0x0D}},          {"123456789ABCDEF0123", {0x01, 0x23}},
        {">>,,12", {0x12}},                       {"12-34", {0x12}},
    };
    for (const Case& c : cases) EXPECT_EQ(CAssmCommands::ParseValues(c.text), c.bytes) << c.text;
}

// An edit inside a cell's own values: a stray digit or blank that makes a number of one
// or three digits, and so moves the values kept after it to other bytes, is told apart
// from a typed text, a changed value and a byte or word added or taken out on purpose.
TEST(AssmValuesEdit, StrayKeysThatMoveTheKeptValuesAreFound) {
    struct Case {
        const char* what;
        const char* original;
        const char* typed;
        bool moves;
    };
    const Case cases[] = {
        {"a digit more in a byte", ">08,48,45,4C,4C,4F", ">08,48,455,4C,4C,4F", true},
        {"a blank in a byte", ">08,48,45,4C,4C,4F", ">08,48,4 5,4C,4C,4F", true},
        {"a blank in a word", ">0201,>1234", ">020 1,>1234", true},
        {"a blank after a word's first digit", ">0201,>1234,>0581", ">0 201,>1234,>0581", true},
        {"a byte changed", ">08,48,45,4C,4C,4F", ">08,48,55,4C,4C,4F", false},
        {"a byte inserted", ">08,48,45,4C,4C,4F", ">08,48,41,45,4C,4C,4F", false},
        {"a byte taken out", ">08,48,45,4C,4C,4F", ">08,48,4C,4C,4F", false},
        {"a word changed", ">0201,>1234", ">0202,>1234", false},
        {"a word split into its bytes", ">0201,>1234", ">02 01,>1234", false},
        {"a digit more in the last byte", ">07,20", ">07,205", false},
        {"typed over", ">0201,>1234", "0460 A000", false},
        {"one digit typed over", ">0201,>1234", "5", false},
        {"a word added", ">0201,>1234", ">0201,>1234,>0581", false},
        {"the same text", ">07,20", ">07,20", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAssmCommands::MovesKeptValues(c.original, c.typed), c.moves) << c.what;
}

// Such an edit writes nothing, logs nothing and says why; the text stays pending for the
// user to mend, and then lands.
TEST_F(AssmCommandsTest, AValuesEditThatMovesTheKeptWordsWritesNothing) {
    w.m.Put(0xA008, {0xFFFF});
    ASSERT_TRUE(commands.OpenEditor(0, CAssmCommands::cValues));
    ASSERT_EQ(commands.m_editText, ">0201,>1234");
    commands.m_editText = ">020 1,>1234";
    EXPECT_EQ(commands.Apply(true), CAssmCommands::kRefused);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text,
              "The values typed would move the bytes kept after them to other addresses: type a byte as two digits "
              "and a word as four.");
    EXPECT_EQ(w.m.Word(0xA000), 0x0201);
    EXPECT_EQ(w.m.Word(0xA002), 0x1234);
    EXPECT_EQ(w.m.Word(0xA004), 0x0581);
    EXPECT_EQ(Patches(), "");
    EXPECT_TRUE(commands.EditPending());
    EXPECT_EQ(commands.m_editText, ">020 1,>1234");
    commands.m_editText = ">0204,>1234";
    EXPECT_EQ(commands.Apply(true), 1);
    EXPECT_EQ(w.m.Word(0xA000), 0x0204);
    EXPECT_EQ(w.m.Word(0xA002), 0x1234);
    EXPECT_EQ(w.m.Word(0xA004), 0x0581);
    EXPECT_EQ(prompt.asked.size(), 1u);
}

TEST_F(AssmCommandsTest, NewThenClearBreakpointLeavesThePcMapAsItWas) {
    const int row = RowOf(0xA004);
    ASSERT_GE(row, 0);
    commands.SetClearBreakpoint(row);
    model.Fill(0);
    EXPECT_EQ(model.m_rows[static_cast<std::size_t>(row)].bp, "*");
    CBp* bp = w.app->m_bpMaps[0].Find(0xFFF0A004);
    ASSERT_NE(bp, nullptr);
    EXPECT_EQ(bp->m_type, CBp::tPc);
    EXPECT_EQ(commands.MarkedBreakpoint(row), bp);
    commands.ActivateBreakpoint(row);
    model.Fill(0);
    EXPECT_EQ(model.m_rows[static_cast<std::size_t>(row)].bp, "o");
    commands.SetClearBreakpoint(row);
    model.Fill(0);
    EXPECT_EQ(model.m_rows[static_cast<std::size_t>(row)].bp, "");
    EXPECT_TRUE(w.app->m_bpMaps[0].IsEmpty());

    // A named device and page give a breakpoint of that page only.
    model.m_device = 3;
    model.m_page = "0002";
    commands.SetClearBreakpoint(row);
    EXPECT_NE(w.app->m_bpMaps[0].Find(0xA004 | (3u << 16) | (2u << 20)), nullptr);
}

TEST_F(AssmCommandsTest, ValuesWriteTheirBytesAndLogAPatchAndEnterOpensTheNextRow) {
    const int row = RowOf(0xA000);
    EXPECT_EQ(Edit(row, CAssmCommands::cValues, "0460 A000"), row + 1);
    EXPECT_EQ(w.m.Word(0xA000), 0x0460);
    EXPECT_EQ(w.m.Word(0xA002), 0xA000);
    EXPECT_EQ(model.m_rows[0].text.rfind("B ", 0), 0u) << model.m_rows[0].text;
    const std::string patches = Patches();
    EXPECT_NE(patches.find("Patch >A000  = >0201,>1234 -> 0460 A000"), std::string::npos) << patches;
    EXPECT_NE(patches.find("Altered 4 bytes"), std::string::npos) << patches;
    // The last row only applies.
    EXPECT_EQ(Edit(static_cast<int>(model.m_rows.size()) - 1, CAssmCommands::cValues, "5"), -1);
}

TEST_F(AssmCommandsTest, UnchangedCellsAndTheSameBytesWriteAndLogNothing) {
    // >0210 reads as LI R0 (bit 4 is not part of LI) and assembles back to >0200.
    w.m.Put(0xA000, {0x0210, 0x1234});
    model.Fill(0);
    const std::string shown = model.m_rows[0].text;
    EXPECT_EQ(Edit(0, CAssmCommands::cDisassembly, shown), 1);
    EXPECT_EQ(Edit(0, CAssmCommands::cValues, model.m_rows[0].values), 1);
    EXPECT_EQ(w.m.Word(0xA000), 0x0210);
    // Another text of the same bytes, and values typed as they stand.
    Edit(1, CAssmCommands::cDisassembly, "  inc r1");
    Edit(1, CAssmCommands::cValues, "0581");
    // A line that does not assemble.
    Edit(1, CAssmCommands::cDisassembly, "NOPE R1");
    EXPECT_EQ(w.m.Word(0xA004), 0x0581);
    EXPECT_EQ(Patches(), "");
    // A real change is written.
    Edit(1, CAssmCommands::cDisassembly, "dec r1");
    EXPECT_EQ(w.m.Word(0xA004), 0x0601);
    EXPECT_NE(Patches().find("Patch >A004  = >0581 -> >0601"), std::string::npos) << Patches();
}

TEST_F(AssmCommandsTest, GplRowsTypedAsTheyStandWriteNothing) {
    // GPL values read ">%02X,%02X": typed back, they are the bytes already there.
    model.m_language = CAssmModel::langGpl;
    model.LanguageChange();
    model.m_address = "0010";
    model.Fill(0);
    ASSERT_FALSE(model.m_rows.empty());
    Edit(0, CAssmCommands::cValues, model.m_rows[0].values + " ");
    Edit(0, CAssmCommands::cDisassembly, model.m_rows[0].text + " ");
    EXPECT_EQ(Patches(), "");
}

TEST_F(AssmCommandsTest, GplBreakpointsOnARowForAnyPortOrOneBase) {
    model.m_language = CAssmModel::langGpl;
    model.LanguageChange();
    model.m_address = "0010";
    model.Fill(0);
    ASSERT_FALSE(model.m_rows.empty());
    const std::uint32_t a = static_cast<std::uint32_t>(model.m_rows[0].address);
    commands.SetClearBreakpoint(0);
    CBp* bp = w.app->m_bpMaps[1].Find(a | 0x2FF00000u | 0x10000000u);
    ASSERT_NE(bp, nullptr);
    EXPECT_EQ(bp->m_type, CBp::tGplPc);
    model.Fill(0);
    EXPECT_EQ(model.m_rows[0].bp, "*");
    commands.SetClearBreakpoint(0);
    EXPECT_TRUE(w.app->m_bpMaps[1].IsEmpty());
    model.m_page = "9804";
    commands.SetClearBreakpoint(0);
    EXPECT_NE(w.app->m_bpMaps[1].Find(a | (4u << 18) | 0x10000000u), nullptr);
}

TEST_F(AssmCommandsTest, CommentsAreKeptAndRemovedWithoutAPatch) {
    Edit(1, CAssmCommands::cComments, "count up");
    EXPECT_EQ(w.app->m_comments.at(0x7FF0A004u), "count up");
    EXPECT_EQ(model.m_rows[1].comment, "count up");
    model.m_device = 2;
    model.m_page = "0001";
    ASSERT_TRUE(commands.OpenEditor(1, CAssmCommands::cComments));
    commands.m_editText = "paged";
    commands.Apply(false);
    EXPECT_EQ(w.app->m_comments.at(0xA004u | (2u << 16) | (1u << 20)), "paged");
    model.m_device = 0;
    model.m_page = "Curr";
    model.Fill(0);
    Edit(1, CAssmCommands::cComments, "");
    EXPECT_EQ(w.app->m_comments.count(0x7FF0A004u), 0u);
    EXPECT_EQ(w.m.Word(0xA004), 0x0581);
    EXPECT_EQ(Patches(), "");
}

TEST_F(AssmCommandsTest, AnEditWhoseRowMovedIsDropped) {
    ASSERT_TRUE(commands.OpenEditor(0, CAssmCommands::cValues));
    commands.m_editText = "0460 A000";
    model.m_address = "A002";
    model.Fill(0);
    EXPECT_EQ(commands.Apply(false), -1);
    EXPECT_EQ(w.m.Word(0xA000), 0x0201);
    EXPECT_EQ(w.m.Word(0xA002), 0x1234);
}

// An edit belongs to the row as it was read: with another system, device or page chosen
// since, "Set" writes nothing, says so and keeps the edit; with the boxes as they were
// it lands.
TEST_F(AssmCommandsTest, AnEditAfterTheBoxesChangedWritesNothingAndStaysPending) {
    struct Case {
        const char* what;
        void (*change)(CAssmModel&);
    } cases[] = {
        {"system", [](CAssmModel& m) { m.m_target = 1; }},
        {"device", [](CAssmModel& m) { m.m_device = 6; }},
        {"page", [](CAssmModel& m) { m.m_page = "0001"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompt.asked.clear();
        w.m.Put(0xA000, {0x0201, 0x1234});
        model.m_target = 0;
        model.m_device = 0;
        model.m_page = "Curr";
        model.Fill(0);
        const std::string patches = Patches();
        ASSERT_TRUE(commands.OpenEditor(0, CAssmCommands::cValues));
        commands.m_editText = "0460 A000";
        c.change(model);
        EXPECT_EQ(commands.Apply(true), CAssmCommands::kRefused);
        EXPECT_EQ(w.m.Word(0xA000), 0x0201);
        EXPECT_EQ(Patches(), patches);
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text,
                  std::string("The ") + c.what + " changed since the rows were read: press \"=\" to read there first.");
        EXPECT_TRUE(commands.EditPending());
        EXPECT_EQ(commands.m_editText, "0460 A000");
        // The box put back, the same "Set" writes.
        model.m_target = 0;
        model.m_device = 0;
        model.m_page = "curr";
        EXPECT_EQ(commands.Apply(true), 1);
        EXPECT_EQ(w.m.Word(0xA000), 0x0460);
    }
}

TEST_F(AssmCommandsTest, JumpHereAndRunToHereOnTheSimulation) {
    w.S().m_wp = 0x8300;
    commands.JumpHere(0);
    EXPECT_EQ(w.S().m_pc, 0xA000);
    // The loop INC / JMP never leaves: run to the INC and stop there.
    commands.RunToHere(RowOf(0xA004));
    while (w.app->RunPending()) w.app->AgainDue(0), w.app->OnAgain();
    EXPECT_EQ(w.S().m_pc, 0xA004);
    EXPECT_TRUE(w.app->m_bpMaps[0].IsEmpty());
    EXPECT_EQ(w.app->m_pTempBp, nullptr);

    // On a row with a breakpoint it asks first; Cancel runs nothing, OK keeps it.
    commands.SetClearBreakpoint(RowOf(0xA006));
    CBp* bp = w.app->m_bpMaps[0].Find(0xFFF0A006);
    ASSERT_NE(bp, nullptr);
    bp->m_active = 0;
    prompt.Queue(plat::PromptAnswer::Cancel);
    commands.RunToHere(RowOf(0xA006));
    EXPECT_EQ(w.S().m_pc, 0xA004);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Breakpoint already exists at this address. Replace it?");
    EXPECT_EQ(prompt.asked[0].buttons, plat::PromptButtons::OkCancel);
    prompt.Queue(plat::PromptAnswer::Ok);
    commands.RunToHere(RowOf(0xA006));
    while (w.app->RunPending()) w.app->OnAgain();
    EXPECT_EQ(w.S().m_pc, 0xA006);
    EXPECT_EQ(w.app->m_bpMaps[0].Find(0xFFF0A006), bp);
    EXPECT_EQ(bp->m_active, 1);
}

// Run to here on a named device takes the page that the page field begins with, in 12
// bits; one longer than any number gives its lower 12 bits, as the field shows them.
TEST_F(AssmCommandsTest, RunToHereTakesThePageFieldsNumber) {
    const struct {
        const char* page;
        std::uint32_t bits;
    } cases[] = {
        {"0002", 2}, {"7FF", 0x7FF}, {"12345", 0x345}, {"0x1F", 0x1F}, {" 5G", 5}, {"zz", 0},
        {"123456789ABCDEF01234", 0x234}, {"-1000000000000000000000001", 0xFFF},
    };
    model.m_device = 3;
    for (const auto& c : cases) {
        model.m_page = c.page;
        commands.RunToHere(RowOf(0xA004));
        ASSERT_NE(w.app->m_pTempBp, nullptr) << c.page;
        EXPECT_EQ(w.app->m_pTempBp->m_key, 0xA004u | 3u << 16 | c.bits << 20) << c.page;
    }
}

// The same commands on a console that runs our hook routine.
class RemoteAssmCommandsTest : public AssmOnHookConsole {
protected:
    void SetUp() override {
        AssmOnHookConsole::SetUp();
        if (HasFatalFailure()) return;
        console.Put(0xB000, {0x0201, 0x1234, 0x0581, 0x10FE});
        // The breakpoint XOP's vector, into the 32K expansion as a console's points to RAM.
        console.Put(0x0044, {0xBE00, 0xBF00});
        model.m_address = "B000";
        model.m_page = "Any";
        model.m_lines = 4;
        model.Fill(0);
        ASSERT_EQ(model.m_rows.size(), 4u);
    }
    void TearDown() override {
        for (auto& [key, bp] : remote.m_breakpoints)
            if (bp && key == bp->m_key) delete bp;
        remote.m_breakpoints.clear();
        AssmOnHookConsole::TearDown();
    }
};

TEST_F(RemoteAssmCommandsTest, SetAndClearPlaceTheXopAndPutTheWordBack) {
    commands.SetClearBreakpoint(1);
    EXPECT_EQ(console.Word(0xB004), remote.BreakWord());
    ASSERT_EQ(remote.m_breakpoints.count(0xB004), 1u);
    EXPECT_EQ(remote.m_breakpoints[0xB004]->m_savedWord, 0x0581);
    model.Fill(0);
    EXPECT_EQ(model.m_rows[1].bp, "*");
    EXPECT_NE(model.m_rows[1].text.find("INC"), std::string::npos);
    commands.SetClearBreakpoint(1);
    EXPECT_EQ(console.Word(0xB004), 0x0581);
    EXPECT_TRUE(remote.m_breakpoints.empty());
}

TEST_F(RemoteAssmCommandsTest, APatchTakesTheBreakpointsItCoversOutOfMapAndList) {
    commands.SetClearBreakpoint(1);
    CBpModel list(*w.app);
    list.Refresh();
    ASSERT_EQ(list.m_rows.size(), 1u);
    EXPECT_EQ(list.m_rows[0].typeText, "TI-99");
    ASSERT_TRUE(commands.OpenEditor(1, CAssmCommands::cValues));
    commands.m_editText = "0601";
    commands.Apply(false);
    EXPECT_EQ(console.Word(0xB004), 0x0601);
    EXPECT_TRUE(remote.m_breakpoints.empty());
    // The window's row no longer leads to the freed breakpoint.
    EXPECT_EQ(list.Live(0), nullptr);
    list.Refresh();
    EXPECT_TRUE(list.m_rows.empty());
}

// A patch the console does not take is not logged, and the breakpoint it would have
// covered stays.
TEST_F(RemoteAssmCommandsTest, APatchTheConsoleDoesNotTakeIsNotLogged) {
    commands.SetClearBreakpoint(1);
    ASSERT_EQ(remote.m_breakpoints.count(0xB004), 1u);
    remote.m_link.SetSimulator(nullptr);
    remote.m_link.m_timeout = 1;
    ASSERT_TRUE(commands.OpenEditor(1, CAssmCommands::cValues));
    commands.m_editText = "0601";
    commands.Apply(false);
    EXPECT_EQ(remote.m_breakpoints.count(0xB004), 1u);
    EXPECT_EQ(w.PatchLog().find("Patch >B004"), std::string::npos) << w.PatchLog();
    EXPECT_EQ(console.Word(0xB004), remote.BreakWord());
}

TEST_F(RemoteAssmCommandsTest, DeletingAPlacedBreakpointRestoresAndAnUnplacedOneWritesNothing) {
    CBpService service(*w.app);
    commands.SetClearBreakpoint(0);
    CBp* placed = remote.m_breakpoints.at(0xB000);
    service.DeleteBreakpoint(placed);
    EXPECT_EQ(console.Word(0xB000), 0x0201);
    auto unplaced = std::make_unique<CBp>();
    unplaced->m_type = CBp::tRemotePc;
    unplaced->m_key = 0xB004;
    unplaced->m_savedWord = 0x1111;  // not the console's
    CBp* u = service.Maps().AdoptAt(std::move(unplaced), 0xB004);
    service.DeleteBreakpoint(u);
    EXPECT_EQ(console.Word(0xB004), 0x0581);
    EXPECT_TRUE(remote.m_breakpoints.empty());
}

TEST_F(RemoteAssmCommandsTest, JumpAndRunToHereOnTheConsoleStopAtTheRowAndTakeTheXopOut) {
    commands.JumpHere(0);
    EXPECT_EQ(remote.m_pc, 0xB000);
    commands.RunToHere(1);
    EXPECT_EQ(remote.m_pc, 0xB004);
    EXPECT_EQ(console.Word(0xB004), 0x0581);
    EXPECT_TRUE(remote.m_breakpoints.empty());
    EXPECT_EQ(w.app->m_pTempBp, nullptr);
}

}  // namespace

namespace {

// The Breakpoints window's services on the console: the dialog's type 0 and a ".bps" list.
TEST_F(RemoteAssmCommandsTest, TypeZeroThroughTheDialogIsPlacedAndItsDeletionPutsTheWordBack) {
    CBpService service(*w.app);
    const auto runner = [](CBreakpointDlgModel& d) {
        if (d.m_type == CBp::tRemotePc && d.m_addressText == "B004") return false;
        d.m_type = CBp::tRemotePc;
        d.ControlUpdate();
        d.m_addressText = "B004";
        return true;
    };
    ASSERT_EQ(service.EditBreakpoint(nullptr, -1, 0, 1, 1, runner), 1);
    EXPECT_EQ(console.Word(0xB004), remote.BreakWord());
    CBp* bp = remote.m_breakpoints.at(0xB004);
    EXPECT_EQ(bp->m_savedWord, 0x0581);
    CBpModel list(*w.app);
    list.Refresh();
    ASSERT_EQ(list.m_rows.size(), 1u);
    EXPECT_EQ(list.m_rows[0].typeText, "TI-99");
    EXPECT_EQ(list.m_rows[0].address, "B004");
    list.Remove({0});
    EXPECT_EQ(console.Word(0xB004), 0x0581);
    EXPECT_TRUE(remote.m_breakpoints.empty());
}

TEST_F(RemoteAssmCommandsTest, TypeZeroFromAFileIsPlacedOnlyWhileTheConsoleIsSelected) {
    // key >B004, active, enables, not counting, size 0, counter 0, type 0, old 0, "".
    const std::vector<std::uint8_t> file = {1, 0, 0, 0, 0x04, 0xB0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                                            0, 0, 0, 0, 0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    CBpService service(*w.app);
    w.app->m_system = 1;
    plat::CArchive unselected(file);
    ASSERT_TRUE(ReadBpsFile(unselected, service));
    ASSERT_EQ(remote.m_breakpoints.count(0xB004), 1u);
    EXPECT_EQ(remote.m_breakpoints.at(0xB004)->m_wordKnown, 0);
    EXPECT_EQ(console.Word(0xB004), 0x0581);
    // Deleting it writes nothing into the console.
    console.Put(0xB004, {0x0582});
    service.DeleteBreakpoint(remote.m_breakpoints.at(0xB004));
    EXPECT_EQ(console.Word(0xB004), 0x0582);

    w.app->m_system = 3;
    plat::CArchive selected(file);
    ASSERT_TRUE(ReadBpsFile(selected, service));
    EXPECT_EQ(console.Word(0xB004), remote.BreakWord());
    EXPECT_EQ(remote.m_breakpoints.at(0xB004)->m_savedWord, 0x0582);
    service.DeleteBreakpoint(remote.m_breakpoints.at(0xB004));
    EXPECT_EQ(console.Word(0xB004), 0x0582);
}

}  // namespace
