// The Breakpoints window's model, its dialog's model and the ".bps" file: rows and texts,
// keys and ranges of the nine types, the questions, the file and view record byte by byte,
// and the faults mended on the way.
#include "kelvo/target/Bp.h"
#include "kelvo/target/BreakpointMap.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/tests/RecordingLink.h"
#include "kelvo/windows/breakpoints/BpFile.h"
#include "kelvo/windows/breakpoints/BpModel.h"
#include "kelvo/windows/breakpoints/BreakpointDlgModel.h"
#include "kelvo/windows/tests/WindowTestApp.h"
#include "platform/Archive.h"
#include "platform/UserPrompt.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A dialog the test fills in: each run applies the next of the given edits and presses OK;
// with none left it cancels.
struct ScriptedDialog {
    std::vector<std::function<void(CBreakpointDlgModel&)>> edits;
    std::size_t runs = 0;
    std::vector<CBreakpointDlgModel> seen;  // the dialog as it opened each time
    CBpService::DialogRunner Runner() {
        // The lambda holds a pointer to this object, so the runner must not be used after the
        // script is gone. The copy in seen is taken after the initial display and before the edit,
        // and so shows what the user would have found.
        return [this](CBreakpointDlgModel& d) {
            d.InitialDisplay();
            seen.push_back(d);
            // Returning false is Cancel. It also ends the loop when a question was answered with
            // No and the dialog opens once more.
            if (runs >= edits.size()) return false;
            edits[runs++](d);
            return true;
        };
    }
};

// Makes an edit that fills the fields as typing would. The arguments are copied into the lambda
// because it runs later, when the dialog opens.
std::function<void(CBreakpointDlgModel&)> Fields(int type, std::string address, int size = 0, int read = 1,
                                                 int write = 1, std::string count = "", std::string condition = "") {
    return [=](CBreakpointDlgModel& d) {
        d.m_type = type;
        // The type comes first and the controls are adapted to it before the other fields are
        // filled.
        d.ControlUpdate();
        d.m_addressText = address;
        d.m_sizeText = size ? std::to_string(size) : "";
        // Text and number are both set here because the handler that would derive one from the
        // other is not called.
        d.m_size = size;
        d.m_read = read;
        d.m_write = write;
        d.m_countText = count;
        // Turns the text into the count and the counting flag, as leaving the field does. An empty
        // text means no counting.
        d.CountLostFocus(d.m_countText);
        d.m_condition = condition;
    };
}

class BpModelTest : public ::testing::Test {
protected:
    BpModelTest() : model(*w.app), guard(prompt) {}
    // Edits the given breakpoint, or enters a new one for null; -1 passes no preset type. The
    // tests see 1 when the result was stored and 2 when the user cancelled.
    int Edit(CBp* bp, std::vector<std::function<void(CBreakpointDlgModel&)>> edits) {
        // A fresh script for each call, so runs and seen tell of the latest edit only.
        dialog = ScriptedDialog{};
        dialog.edits = std::move(edits);
        return model.Service().EditBreakpoint(bp, -1, 0, 1, 1, dialog.Runner());
    }
    // Gives the breakpoint when the map holds exactly one. Null stands for none as well as for
    // several, so a test that gets a pointer has also shown there is no second one.
    CBp* Only(int mapIndex) {
        auto list = w.app->m_bpMaps[static_cast<std::size_t>(mapIndex)].Breakpoints();
        return list.size() == 1 ? list.front() : nullptr;
    }
    std::vector<std::uint32_t> Keys(CBp* bp) { return model.Service().Maps().KeysOf(bp); }

    WindowTestApp w;
    CBpModel model;
    // Declared before the guard, which is constructed from it and is destroyed first.
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard;
    ScriptedDialog dialog;
};

TEST_F(BpModelTest, KeysOfTheNineTypesFromTheDialogsFields) {
    struct Case {
        int type;
        std::string address, page;
        int device, read, write;
        std::uint32_t key;
    };
    // For memory the key is page, device and address in 12, 4 and 16 bits: page >012, device 2 and
    // >6000 give >01226000, and >FFF stands for any page. GROM bases count in steps of 4 from
    // >9800, so >9804 becomes 1 in >00186000. For an opcode, a cleared box widens the key: >C000
    // with both cleared becomes >3CFFF.
    const Case cases[] = {
        {1, "A001", "Any", 0, 1, 1, 0xFFF0A000},        // even address, any page and device
        {3, "A001", "Any", 0, 1, 0, 0xFFF0A000},
        {3, "Any", "Any", 0, 1, 0, 0xFFF0FFFF},
        {1, "Any", "Any", 0, 1, 1, 0xFFF0FFFF},
        {1, "6000", "0012", 3, 1, 1, 0x01226000},       // device id 2 on page >012
        {1, "6000", "Any", 3, 1, 1, 0xFFF26000},
        {1, "4000", "Any", 14, 1, 1, 0xFFF14000},       // "CRU 1000": the Ramdisk card there
        {2, "0030", "9800", 0, 1, 1, 0x10000030},       // GPL PC, any device, port >9800
        {2, "0030", "Any", 2, 1, 1, 0x2FF70030},        // device id 7, any port
        {2, "Any", "Any", 0, 1, 1, 0x7FF0FFFF},
        {4, "6000", "9804", 3, 1, 0, 0x00186000},       // GROM, id 8 at base >9804
        {5, "4123", "", 0, 1, 1, 0x0123},               // VDP keeps 14 bits
        {5, "Any", "", 0, 1, 1, 0xFFFF},
        {6, "3F02", "", 0, 1, 1, 0x1F02},               // CRU keeps 13 bits
        {7, "C000", "", 0, 0, 0, 0xC000 | 0x10C30 | 0x203CF},
        {7, "C000", "", 0, 1, 1, 0xC000},
        {7, "1000", "", 0, 0, 0, 0x1000},               // jumps have no wider key
        {8, "A100", "", 0, 1, 0, 0xA1FF},
        {8, "A100", "", 0, 0, 0, 0xA1FF | 0x102FF},
        {8, "0086", "", 0, 1, 0, 0x86FF},               // one byte only: the opcode
        {8, "8000", "", 0, 0, 0, 0x80FF},               // no "any" key for these: the plain one
        {8, "2000", "", 0, 1, 1, 0x10011FFF | 0x2000},  // "Fmt"
    };
    for (const Case& c : cases) {
        // Only() needs a map with a single breakpoint, so the previous case has to be cleared
        // away.
        for (CBreakpointMap& m : w.app->m_bpMaps) m.RemoveAll();
        const int r = Edit(nullptr, {[&](CBreakpointDlgModel& d) {
            Fields(c.type, c.address, 0, c.read, c.write)(d);
            // Page and device are not among the fields that Fields() fills, and are set after it
            // has adapted the controls to the type.
            d.m_pageText = c.page;
            d.m_device = c.device;
        }});
        ASSERT_EQ(r, 1) << c.type << " " << c.address;
        // Each type has its own map; type 3, for instance, is in map 2.
        CBp* bp = Only(CBp::MapIndex(c.type));
        ASSERT_NE(bp, nullptr) << c.type << " " << c.address;
        EXPECT_EQ(bp->m_key, c.key) << std::hex << c.type << " " << c.address;
        EXPECT_EQ(bp->m_type, c.type);
    }
}

TEST_F(BpModelTest, CurrentTakesThePcOrTheGromAddressAndTheDevicesPage) {
    w.m.AddRam();
    w.S().m_pc = 0xA012;
    ASSERT_EQ(Edit(nullptr, {[](CBreakpointDlgModel& d) {
        Fields(1, "Current")(d);
        d.m_pageText = "Current";
        d.m_device = 0;
    }}), 1);
    // Without a device there is no page to take: any page.
    EXPECT_NE(w.app->m_bpMaps[0].Find(0xFFF0A012), nullptr);
    w.S().SetGromAddress(0x6123, 0x9800);
    ASSERT_EQ(Edit(nullptr, {[](CBreakpointDlgModel& d) {
        Fields(2, "Current")(d);
        d.m_pageText = "9800";
        d.m_device = 0;
    }}), 1);
    ASSERT_EQ(w.app->m_bpMaps[1].Breakpoints().size(), 1u);
    // Compared with what the system reports as its GROM address, not with the >6123 set above. The
    // mask drops the page and device bits, leaving the address.
    EXPECT_EQ(w.app->m_bpMaps[1].Breakpoints()[0]->m_key & 0xFFFF, static_cast<std::uint32_t>(w.S().GetGromAddress(nullptr, nullptr, -1)));
}

TEST_F(BpModelTest, PresetsOfTheHitMapAndTheCurrentDevice) {
    // The Hit map window passes a type, its address and its access choice.
    CBreakpointDlgModel opened(std::vector<std::string>(13));
    // Presses OK without touching a field, so what is stored comes from the presets alone.
    const auto runner = [&opened](CBreakpointDlgModel& d) {
        d.InitialDisplay();
        opened = d;
        return true;
    };
    ASSERT_EQ(model.Service().EditBreakpoint(nullptr, CBp::tVdpMemory, 0x1234, 0, 1, runner), 1);
    EXPECT_EQ(opened.m_type, CBp::tVdpMemory);
    EXPECT_EQ(opened.m_addressText, "1234");
    EXPECT_EQ(opened.m_read, 0);
    EXPECT_EQ(opened.m_write, 1);
    EXPECT_TRUE(opened.m_pageText.empty());  // no page for VDP memory
    CBp* bp = Only(CBp::MapIndex(CBp::tVdpMemory));
    ASSERT_NE(bp, nullptr);
    EXPECT_EQ(bp->m_key, 0x1234u);
    EXPECT_EQ(bp->m_readEnable, 0);
    EXPECT_EQ(bp->m_writeEnable, 1);

    // "Current" as the device: the one that answers the address in the simulation.
    w.m.AddRam();
    const int device = w.S().DeviceAt(0xA000, nullptr, nullptr, -1);
    ASSERT_EQ(Edit(nullptr, {[](CBreakpointDlgModel& d) {
        Fields(1, "A000")(d);
        d.m_pageText = "Any";
        // Index 1 is "Current"; index 0, used in the other tests, is "Any".
        d.m_device = 1;
    }}), 1);
    // The expected key follows the device that answers at >A000. A device of 0 or less leaves the
    // device bits 0, which is the key for any device.
    const std::uint32_t key = device > 0 ? 0xFFF0A000u | (static_cast<std::uint32_t>(device) << 16) : 0xFFF0A000u;
    EXPECT_NE(w.app->m_bpMaps[0].Find(key), nullptr) << device;
}

// A key the dialog makes but the run loop does not look up would give a breakpoint that cannot
// fire. The step of 7 samples 9363 opcodes, each with the four settings of the two boxes.
TEST_F(BpModelTest, EveryOpcodeKeyOfTheDialogIsOneTheRunLoopTries) {
    for (int op = 0; op < 0x10000; op += 7)
        for (int boxes = 0; boxes < 4; ++boxes) {
            std::uint32_t keys[4];
            // Returns how many of the array's places were filled; the search must stop there, as
            // the rest is not initialised.
            const int n = CBreakpointMap::OpcodeKeys(keys, op);
            const std::uint32_t key = CBreakpointDlgModel::OpcodeKey(op, boxes & 1, boxes & 2);
            EXPECT_NE(std::find(keys, keys + n, key), keys + n) << std::hex << op << " " << boxes;
            std::uint32_t gkeys[2];
            const bool fmt = boxes & 2;
            const int g = CBreakpointMap::GplOpcodeKeys(gkeys, op >> 8, op & 0xFF, fmt);
            const std::uint32_t gkey = CBreakpointDlgModel::GplOpcodeKey(op | (op < 0x100 ? 0x100 : 0), boxes & 1, fmt);
            // Below >100 the two sides speak of different instructions: the dialog takes such a
            // value as the opcode byte itself (>0086 gives >86FF), while the call above was given
            // a high byte of 0. Those values are left out of the comparison.
            if (op >= 0x100) {
                EXPECT_NE(std::find(gkeys, gkeys + g, gkey), gkeys + g) << std::hex << op << " " << boxes;
            }
        }
}

TEST_F(BpModelTest, RangesAreClippedAndListedOnceOrPerKey) {
    ASSERT_EQ(Edit(nullptr, {Fields(3, "A000", 8)}), 1);
    // Sixteen bytes from >3FFE would pass the end of VDP memory at >3FFF, so only two keys remain.
    ASSERT_EQ(Edit(nullptr, {Fields(5, "3FFE", 0x10)}), 1);
    CBp* mem = Only(2);
    CBp* vdp = Only(4);
    ASSERT_TRUE(mem && vdp);
    // CPU memory is keyed by word: 8 bytes make four keys, two apart. VDP memory has one key for
    // each byte.
    EXPECT_EQ(Keys(mem), (std::vector<std::uint32_t>{0xFFF0A006, 0xFFF0A004, 0xFFF0A002, 0xFFF0A000}));
    EXPECT_EQ(Keys(vdp), (std::vector<std::uint32_t>{0x3FFF, 0x3FFE}));
    model.Refresh();
    ASSERT_EQ(model.m_rows.size(), 2u);
    // Types 8 to 0 from the top, each by ascending key.
    EXPECT_EQ(model.m_rows[0].typeText, "VDP rw");
    EXPECT_EQ(model.m_rows[1].typeText, "Mem rw");
    EXPECT_EQ(model.m_rows[1].address, "A000-A007");
    EXPECT_EQ(model.m_rows[1].mark, "*");
    model.m_boxes[CBpModel::bExpand] = 1;
    model.Refresh();
    // Expanded, a range has one row for each key: two for VDP and four for CPU memory. The "+"
    // marks a row that is part of a range.
    ASSERT_EQ(model.m_rows.size(), 6u);
    EXPECT_EQ(model.m_rows[2].address, "A000+");
    EXPECT_EQ(model.m_rows[5].address, "A006+");
    model.m_boxes[CBpModel::bCpuMem] = 0;
    model.Refresh();
    EXPECT_EQ(model.m_rows.size(), 2u);
    // The rows left watch reads and writes. Clearing the read box alone hides them, although the
    // write box is still set.
    model.m_boxes[CBpModel::bRead] = 0;
    model.Refresh();
    EXPECT_TRUE(model.m_rows.empty());
}

TEST_F(BpModelTest, AddressTextsByType) {
    // Stands in for the device names, so that the text shows which number was taken from the key.
    const auto name = [](int d) { return "D" + std::to_string(d); };
    struct Case {
        int type;
        std::uint32_t key;
        int size;
        bool expand;
        const char* text;
    };
    // The page part is left out when it means any page, and the device part when the number is 0.
    // A range ends at address + size - 1, so >6000 with size 4 ends at 6003. For opcodes only the
    // low 16 bits show: >3CFFF reads CFFF.
    const Case cases[] = {
        {0, 0xB004, 0, false, "B004"},          {1, 0xFFF0A000, 0, false, "A000"},
        {1, 0xFFF0FFFF, 0, false, "Any"},       {1, 0x01226000, 0, false, "0012:6000[D2]"},
        {3, 0xFFF26000, 4, false, "6000[D2]-6003"}, {3, 0xFFF26002, 4, true, "6002[D2]+"},
        {2, 0x10000030, 0, false, "9800:0030"},  {2, 0x2FF70030, 0, false, "0030[D7]"},
        {4, 0x7FF0FFFF, 0, false, "Any"},        {4, 0x00186000, 0, false, "9804:6000[D8]"},
        {5, 0xFFFF, 0, false, "Any"},            {6, 0x1F02, 0, false, "1F02"},
        {7, 0x3CFFF, 0, false, "CFFF"},          {8, 0xA1FF, 0, false, "A1FF"},
    };
    for (const Case& c : cases) EXPECT_EQ(BpAddressText(c.type, c.key, c.size, c.expand, name), c.text) << std::hex << c.key;
}

TEST_F(BpModelTest, TheDialogOpensWithTheBreakpointsTextsAndAnEditInPlaceAsksNothing) {
    ASSERT_EQ(Edit(nullptr, {[](CBreakpointDlgModel& d) {
        Fields(4, "6000", 0, 1, 0, "3")(d);
        d.m_pageText = "9804";
        d.m_device = 3;
    }}), 1);
    CBp* bp = Only(3);
    ASSERT_NE(bp, nullptr);
    // Only the condition changes: the same object under the same key, no question.
    ASSERT_EQ(Edit(bp, {[](CBreakpointDlgModel& d) { d.m_condition = "PC==0300"; }}), 1);
    ASSERT_EQ(dialog.seen.size(), 1u);
    // This is the dialog before the edit, so its texts come from the stored breakpoint: the 3
    // typed as count is shown as 0003, and device id 8 is found again as entry 3 of the GROM list.
    const CBreakpointDlgModel& d = dialog.seen[0];
    EXPECT_EQ(d.m_type, 4);
    EXPECT_EQ(d.m_addressText, "6000");
    EXPECT_EQ(d.m_pageText, "9804");
    EXPECT_EQ(d.m_device, 3);
    EXPECT_EQ(d.m_countText, "0003");
    EXPECT_EQ(d.m_pageLabel, "Base:");
    EXPECT_EQ(d.m_deviceList[3], w.S().m_deviceNames[8]);
    // The same pointer, so that rows and other holders of this breakpoint stay valid after an edit
    // in place.
    EXPECT_EQ(Only(3), bp);
    EXPECT_EQ(bp->m_key, 0x00186000u);
    EXPECT_EQ(bp->m_condition, "PC==0300");
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(BpModelTest, MovingOntoAnotherBreakpointAsksAndEachAnswerDoesWhatItSays) {
    ASSERT_EQ(Edit(nullptr, {Fields(1, "6000")}), 1);
    ASSERT_EQ(Edit(nullptr, {Fields(1, "6100")}), 1);
    CBp* first = w.app->m_bpMaps[0].Find(0xFFF06000);
    CBp* second = w.app->m_bpMaps[0].Find(0xFFF06100);
    ASSERT_TRUE(first && second);

    // Cancel: nothing changes.
    prompt.Queue(plat::PromptAnswer::Cancel);
    // One dialog run and one question; 2 reports that nothing was stored.
    EXPECT_EQ(Edit(first, {Fields(1, "6100")}), 2);
    EXPECT_EQ(w.app->m_bpMaps[0].Find(0xFFF06000), first);
    // No: the dialog opens again with what was typed; then Cancel.
    prompt.Queue(plat::PromptAnswer::No);
    // The script has a single edit, so the second opening after No finds none left and cancels.
    // That is why the result is 2 and two dialogs were seen.
    EXPECT_EQ(Edit(first, {Fields(1, "6100", 0, 1, 1, "", "ST>0")}), 2);
    ASSERT_EQ(dialog.seen.size(), 2u);
    EXPECT_EQ(dialog.seen[1].m_addressText, "6100");
    EXPECT_EQ(dialog.seen[1].m_condition, "ST>0");
    EXPECT_EQ(w.app->m_bpMaps[0].Find(0xFFF06000), first);
    // Yes: the other takes the edited settings, the edited one goes.
    prompt.Queue(plat::PromptAnswer::Yes);
    // The object already at >6100 survives and takes over the condition. The edited one is gone,
    // so first must not be used below this line.
    EXPECT_EQ(Edit(first, {Fields(1, "6100", 0, 1, 1, "", "ST>0")}), 1);
    EXPECT_EQ(w.app->m_bpMaps[0].Find(0xFFF06000), nullptr);
    EXPECT_EQ(w.app->m_bpMaps[0].Find(0xFFF06100), second);
    EXPECT_EQ(second->m_condition, "ST>0");
    EXPECT_EQ(w.app->m_bpMaps[0].Breakpoints().size(), 1u);
    ASSERT_EQ(prompt.asked.size(), 3u);
    EXPECT_EQ(prompt.asked[0].text, "Breakpoint already exists at this address. Replace it?");
    EXPECT_EQ(prompt.asked[0].buttons, plat::PromptButtons::YesNoCancel);
}

// The range starts with the keys >A000, >A002, >A004 and >A006. Taking over an edit for >A004 with
// size 2, it has to give up the other three, and the breakpoint that was edited goes away.
TEST_F(BpModelTest, YesOntoAKeyInsideAnotherRangeLeavesNoKeyOutsideTheNewRange) {
    ASSERT_EQ(Edit(nullptr, {Fields(3, "A000", 8)}), 1);
    ASSERT_EQ(Edit(nullptr, {Fields(3, "B000", 2)}), 1);
    CBp* range = w.app->m_bpMaps[2].Find(0xFFF0A000);
    CBp* other = w.app->m_bpMaps[2].Find(0xFFF0B000);
    prompt.Queue(plat::PromptAnswer::Yes);
    // The typed address is not the range's first key, so the clash must be found through any of
    // its keys.
    ASSERT_EQ(Edit(other, {Fields(3, "A004", 2)}), 1);
    // The old first key >A000 would fire outside >A004-A005.
    EXPECT_EQ(Keys(range), (std::vector<std::uint32_t>{0xFFF0A004}));
    EXPECT_EQ(range->m_key, 0xFFF0A004u);
    EXPECT_EQ(w.app->m_bpMaps[2].Breakpoints().size(), 1u);
    // Deleting it leaves no key to the freed object.
    model.Service().DeleteBreakpoint(range);
    EXPECT_TRUE(w.app->m_bpMaps[2].IsEmpty());
}

TEST_F(BpModelTest, AnEditInsideItsOwnRangeKeepsTheBreakpointAndAShorterRangeIsTrimmed) {
    ASSERT_EQ(Edit(nullptr, {Fields(3, "A000", 8)}), 1);
    CBp* bp = Only(2);
    // The new key >A002 is taken, but by the breakpoint being edited, which is no clash. Of the
    // four old keys, the three outside >A002-A003 go.
    ASSERT_EQ(Edit(bp, {Fields(3, "A002", 2)}), 1);
    EXPECT_EQ(Only(2), bp);
    EXPECT_EQ(Keys(bp), (std::vector<std::uint32_t>{0xFFF0A002}));
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(BpModelTest, CountsTypedNegativeFireAfterThatManyHitsAndUnreadableOnesKeepTheOldCount) {
    ASSERT_EQ(Edit(nullptr, {Fields(1, "6000", 0, 1, 1, "-3")}), 1);
    CBp* bp = Only(0);
    ASSERT_NE(bp, nullptr);
    // A negative count runs up towards zero: from -3 the first two hits pass and the third fires.
    EXPECT_EQ(bp->m_counter, -3);
    EXPECT_EQ(bp->Test(0, 0, nullptr), 0);
    EXPECT_EQ(bp->Test(0, 0, nullptr), 0);
    EXPECT_EQ(bp->Test(0, 0, nullptr), 1);

    CBreakpointDlgModel d(std::vector<std::string>(13));
    struct Case {
        const char* before;
        const char* typed;
        const char* text;
        int count, counting;
    };
    // Numbers are hexadecimal, so 10 is 16. A negative count is shown in eight digits, -5 as
    // FFFFFFFB, while four digits stay positive: FFFB is 65531. Text that is no number brings back
    // the old text and count; an empty field switches counting off.
    const Case cases[] = {
        {"0005", "-5", "FFFFFFFB", -5, 1}, {"0005", "zz", "0005", 5, 1}, {"0005", "", "", 0, 0},
        {"", "10", "0010", 16, 1},         {"0005", "any", "0005", 5, 1}, {"0005", "7FFF", "7FFF", 0x7FFF, 1},
        // Four digits are a count up to 65535; only a signed text counts down.
        {"0005", "8000", "8000", 0x8000, 1}, {"0005", "FFFB", "FFFB", 0xFFFB, 1},
        {"0005", ">-8000", "FFFF8000", -0x8000, 1}, {"0005", "~4", "FFFFFFFB", -5, 1},
        {"0005", "-10000", "FFFF0000", -0x10000, 1}, {"0005", "-0", "0000", 0, 1},
        // What the field shows for -5 reads back as -5, so leaving it again changes nothing.
        {"FFFFFFFB", "FFFFFFFB", "FFFFFFFB", -5, 1}, {"0005", "current", "0005", 5, 1},
    };
    for (const Case& c : cases) {
        d.m_countText = c.before;
        d.m_count = 5;
        d.m_counting = 1;
        d.m_countText = c.typed;
        // The argument is the text the field held before, which the handler restores when the new
        // one cannot be read.
        d.CountLostFocus(c.before);
        EXPECT_EQ(d.m_countText, c.text) << c.typed;
        // With counting off the number has no meaning, so it is not compared.
        if (c.counting) {
            EXPECT_EQ(d.m_count, c.count) << c.typed;
        }
        EXPECT_EQ(d.m_counting, c.counting) << c.typed;
    }
    d.m_size = 8;
    d.m_sizeText = "x";
    // The size field follows the same rule: "x" is no number, so the old text returns and the size
    // stays 8.
    d.SizeLostFocus("0008");
    EXPECT_EQ(d.m_sizeText, "0008");
    EXPECT_EQ(d.m_size, 8);
}

TEST_F(BpModelTest, TheDialogsControlsFollowTheType) {
    CBreakpointDlgModel d(std::vector<std::string>(w.S().m_deviceNames.begin(), w.S().m_deviceNames.end()));
    d.m_type = 5;
    d.ControlUpdate();
    // VDP memory has accesses and a range but no device to choose; the PC type below is the other
    // way round.
    EXPECT_TRUE(d.m_showAccess && d.m_showSize);
    EXPECT_FALSE(d.m_showDevice);
    d.m_type = 1;
    d.ControlUpdate();
    EXPECT_FALSE(d.m_showAccess || d.m_showSize);
    EXPECT_TRUE(d.m_showDevice);
    // "Any" and "Current", 12 devices and the 16 CRU bases from >1000 to >1F00.
    EXPECT_EQ(d.m_deviceList.size(), 2u + 12u + 16u);
    EXPECT_EQ(d.m_deviceList.back(), "CRU 1F00");
    EXPECT_EQ(d.m_pageList, (std::vector<std::string>{"Any", "Current"}));
    d.m_type = 2;
    d.ControlUpdate();
    EXPECT_EQ(d.m_deviceList.size(), 2u + 6u + 16u);
    // "Any" and "Current", then 16 GROM bases 4 apart: >9800 + 15 * 4 = >983C.
    EXPECT_EQ(d.m_pageList.size(), 18u);
    EXPECT_EQ(d.m_pageList.back(), "983C");
    d.m_type = 8;
    d.ControlUpdate();
    EXPECT_EQ(d.m_addressLabel, "Opcode:");
    // For GPL opcodes the two access boxes get another meaning, and so other labels; their values
    // then choose how wide the opcode key is.
    EXPECT_EQ(d.m_readLabel, "Type");
    EXPECT_EQ(d.m_writeLabel, "Fmt");
    EXPECT_TRUE(d.m_showAssemble);
    d.m_addressText = "any";
    d.AddressLostFocus("");
    EXPECT_EQ(d.m_addressText, "Any");
    d.m_pageText = "cur";
    // The beginning of the word is enough and is completed to the full text.
    d.PageLostFocus("");
    EXPECT_EQ(d.m_pageText, "Current");
    d.m_type = 7;
    d.ControlUpdate();
    d.m_addressText = "0460";
    d.AddressLostFocus("");
    // Opcode and instruction text follow each other in both directions. >0460 is a branch, and CLR
    // R1 assembles to >04C0 + 1.
    EXPECT_EQ(d.m_assembleText.rfind("B ", 0), 0u) << d.m_assembleText;
    d.m_assembleText = "CLR R1";
    d.AssembleLostFocus();
    EXPECT_EQ(d.m_addressText, ">04C1");
}

TEST_F(BpModelTest, InPlaceCountAndConditionApplyAndAPendingEditDiesWithItsRow) {
    ASSERT_EQ(Edit(nullptr, {Fields(1, "6000")}), 1);
    ASSERT_EQ(Edit(nullptr, {Fields(1, "6100")}), 1);
    model.Refresh();
    ASSERT_EQ(model.m_rows.size(), 2u);
    // Count and condition can be edited in the list; the address cannot.
    EXPECT_FALSE(model.OpenEditor(0, CBpModel::cAddress));
    ASSERT_TRUE(model.OpenEditor(0, CBpModel::cCount));
    model.m_editText = "-2";
    // With an edit pending, the call applies the text and needs no selected rows. Here the second
    // argument stands for Enter, where the breakpoint's active state is left as it is.
    EXPECT_FALSE(model.ActInact({}, true));  // Enter: applied, not activated
    CBp* bp = model.Live(0);
    EXPECT_EQ(bp->m_counter, -2);
    EXPECT_EQ(model.m_rows[0].count, "FFFFFFFE");

    // Made inactive so that the button's second effect, activating, can be seen.
    bp->m_active = 0;
    ASSERT_TRUE(model.OpenEditor(0, CBpModel::cCondition));
    model.m_editText = "st>0";
    model.ActInact({}, false);  // the button: also activates
    // The condition is stored in capitals.
    EXPECT_EQ(bp->m_condition, "ST>0");
    EXPECT_EQ(bp->m_active, 1);
    EXPECT_EQ(model.m_rows[0].mark, "*");

    // The first row's breakpoint goes while the edit is pending: the refill drops the edit.
    ASSERT_TRUE(model.OpenEditor(0, CBpModel::cCount));
    model.m_editText = "5";
    model.Service().DeleteBreakpoint(bp);
    // After the refill, row 0 is the breakpoint at >6100. The pending text belonged to the one
    // deleted, so it must not be applied here; the last check shows that this one still has no
    // count.
    model.Refresh();
    EXPECT_FALSE(model.EditPending());
    EXPECT_FALSE(model.ActInact({}, false));
    EXPECT_EQ(model.Live(0)->m_counting, 0);
}

TEST_F(BpModelTest, RowsWhoseBreakpointWentElsewhereAreLeftAlone) {
    // The pointer in the row dangles from the deletion on, so each of the calls below has to ask
    // whether the breakpoint still exists before using it.
    ASSERT_EQ(Edit(nullptr, {Fields(1, "6000")}), 1);
    model.Refresh();
    model.Service().DeleteBreakpoint(model.Live(0));
    // Without a refill the row still points at the freed object.
    EXPECT_EQ(model.Live(0), nullptr);
    EXPECT_FALSE(model.ActInact({0}, false));
    model.Remove({0});
    model.ResetCount(0);
    model.Activate(0, false);
    // Either outcome is accepted: the rows were refilled and are empty, or the old row is still
    // there and leads to no breakpoint.
    EXPECT_TRUE(model.m_rows.empty() || model.Live(0) == nullptr);
}

TEST_F(BpModelTest, ButtonsAndMenuOnRows) {
    ASSERT_EQ(Edit(nullptr, {Fields(1, "6000")}), 1);
    ASSERT_EQ(Edit(nullptr, {Fields(3, "A000", 8)}), 1);
    model.m_boxes[CBpModel::bExpand] = 1;
    model.Refresh();
    // Types are listed from high to low, so rows 0 to 3 are the keys of the memory range and row 4
    // is the PC breakpoint.
    ASSERT_EQ(model.m_rows.size(), 5u);
    // Both breakpoints were active, so the call switches them off.
    EXPECT_TRUE(model.ActInact({0, 4}, false));
    EXPECT_EQ(model.Live(0)->m_active, 0);
    EXPECT_EQ(model.Live(4)->m_active, 0);
    // Resetting also turns counting on: the text becomes 0000 where an uncounted breakpoint shows
    // an empty one.
    model.ResetCount(4);
    EXPECT_EQ(model.m_rows[4].count, "0000");
    model.Live(4)->Test(0, 0, nullptr);
    model.Live(4)->Test(0, 0, nullptr);
    model.Live(4)->Test(0, 0, nullptr);
    // The hits went to the breakpoint directly, so the row shows the old count until it is
    // refilled. They are counted although the breakpoint is inactive.
    model.Refresh();
    EXPECT_EQ(model.m_rows[4].count, "0003");
    model.NoCount(4);
    EXPECT_EQ(model.m_rows[4].count, "");
    // Two rows of one range delete it once; all its rows go.
    model.Remove({1, 2});
    EXPECT_EQ(model.m_rows.size(), 1u);
    EXPECT_TRUE(w.app->m_bpMaps[2].IsEmpty());
}

// A "Cpu memory" breakpoint at >A000, size 8, read and write.
const Bytes kMemRecord = {0x00, 0xA0, 0xF0, 0xFF, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                          8,    0,    0,    0,    0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0};
// A "PC simulator" breakpoint at >6000, inactive, counting from -5, "PC==0300" with OLD
// primed from a PC of >0024.
const Bytes kPcRecord = {0x00, 0x60, 0xF0, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                         0,    0,    0,    0,    0xFB, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0x24, 0,
                         8,    'P',  'C',  '=',  '=', '0', '3', '0', '0'};

TEST_F(BpModelTest, BpsFileBytesAndTheReportAndBothReadBack) {
    // The record carries the PC that OLD was primed with, so it has to be set before the condition
    // is entered.
    w.S().m_pc = 0x0024;
    ASSERT_EQ(Edit(nullptr, {Fields(3, "A000", 8)}), 1);
    ASSERT_EQ(Edit(nullptr, {[](CBreakpointDlgModel& d) {
        Fields(1, "6000", 0, 1, 1, "-5", "PC==0300")(d);
        d.m_active = 0;
    }}), 1);
    model.Refresh();
    ASSERT_EQ(model.m_rows.size(), 2u);

    plat::CArchive out;
    // Written from the rows, so the records stand in the order of the list, memory before PC, and
    // not in the order they were entered.
    WriteBpsFile(out, model.m_rows);
    // The number of records comes first, as a 32-bit value with its low byte first.
    Bytes golden = {2, 0, 0, 0};
    golden.insert(golden.end(), kMemRecord.begin(), kMemRecord.end());
    golden.insert(golden.end(), kPcRecord.begin(), kPcRecord.end());
    EXPECT_EQ(out.Data(), golden);
    EXPECT_EQ(BpReport(model.m_rows), "2 breakpoints\r\nMem rw A000-A007\r\nPC 6000 count=FFFFFFFB if(PC==0300)\r\n");
    std::vector<CBpModel::Row> one(model.m_rows.begin(), model.m_rows.begin() + 1);
    EXPECT_EQ(BpReport(one), "1 breakpoint\r\nMem rw A000-A007\r\n");
    EXPECT_EQ(BpReport({}), "0 breakpoints\r\n");

    // Into empty maps: no question, the same keys and fields.
    WindowTestApp other;
    // The same PC as above, so the bytes written back agree whether OLD comes from the record or
    // is primed again.
    other.S().m_pc = 0x0024;
    CBpService service(*other.app);
    plat::CArchive in(golden);
    ASSERT_TRUE(ReadBpsFile(in, service));
    EXPECT_TRUE(prompt.asked.empty());
    CBpModel again(*other.app);
    again.Refresh();
    ASSERT_EQ(again.m_rows.size(), 2u);
    EXPECT_EQ(again.m_rows[0].address, "A000-A007");
    // The record holds only the first key and the size; the reader has to enter the four keys of
    // the range itself.
    EXPECT_EQ(service.Maps().KeysOf(again.m_rows[0].bp).size(), 4u);
    EXPECT_EQ(again.m_rows[1].count, "FFFFFFFB");
    EXPECT_EQ(again.m_rows[1].mark, "o");
    plat::CArchive back;
    WriteBpsFile(back, again.m_rows);
    EXPECT_EQ(back.Data(), golden);

    // The same file again: asked once; No leaves the maps, Yes takes the file's settings.
    again.m_rows[1].bp->m_condition.clear();
    prompt.Queue(plat::PromptAnswer::No);
    plat::CArchive in2(golden);
    // Both records meet existing breakpoints, yet there is one question for the whole file. No is
    // a valid answer, so the reading still succeeds.
    ASSERT_TRUE(ReadBpsFile(in2, service));
    EXPECT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Replace existing breakpoints?");
    EXPECT_TRUE(again.m_rows[1].bp->m_condition.empty());
    prompt.Queue(plat::PromptAnswer::Yes);
    plat::CArchive in3(golden);
    ASSERT_TRUE(ReadBpsFile(in3, service));
    EXPECT_EQ(prompt.asked.size(), 2u);
    // The row was not refilled, so its pointer still has to be good: Yes changes the existing
    // breakpoint and does not put another in its place.
    EXPECT_EQ(again.m_rows[1].bp->m_condition, "PC==0300");
    EXPECT_EQ(other.app->m_bpMaps[0].Breakpoints().size(), 1u);
}

TEST_F(BpModelTest, DamagedBpsFilesEnterNothing) {
    // Builds a file whose stated count need not match the records that follow it.
    auto list = [](std::initializer_list<Bytes> records, std::int32_t count) {
        Bytes file(4);
        for (int i = 0; i < 4; ++i) file[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(count >> (8 * i));
        for (const Bytes& r : records) file.insert(file.end(), r.begin(), r.end());
        return file;
    };
    Bytes typeNine = kMemRecord;
    // Offset 28 of a record holds the type.
    typeNine[28] = 9;  // no breakpoint has that type
    const Bytes cut(kPcRecord.begin(), kPcRecord.begin() + 20);
    // The cases with a record begin with one that is sound by itself. It must stay out as well, so
    // the whole file has to be checked before the first breakpoint goes into a map.
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"a record after a negative count", list({kMemRecord}, -1)},
        {"count past the end", list({kMemRecord, kPcRecord}, 3)},
        {"a huge count", list({kMemRecord}, 0x7FFFFFFF)},
        {"record cut short", list({kMemRecord, cut}, 2)},
        {"a type of no breakpoint", list({kMemRecord, typeNine}, 2)},
        {"bytes after the last record", [&] {
             Bytes f = list({kMemRecord}, 1);
             f.push_back(0);
             return f;
         }()},
        {"nothing at all", {}},
    };
    CBpService service(*w.app);
    for (const Case& c : cases) {
        plat::CArchive in(c.file);
        EXPECT_FALSE(ReadBpsFile(in, service)) << c.what;
        // The failure must also be left in the archive, for a caller that looks there.
        EXPECT_TRUE(in.Failed()) << c.what;
        for (std::size_t i = 0; i < 8; ++i) EXPECT_TRUE(w.app->m_bpMaps[i].IsEmpty()) << c.what << " map " << i;
    }
    EXPECT_TRUE(prompt.asked.empty());
}

// A count of 0 or less announces no breakpoint: alone in its file it is an empty list.
TEST_F(BpModelTest, ACountOfZeroOrLessAloneIsAnEmptyList) {
    CBpService service(*w.app);
    // The last value is the smallest 32-bit number. It is written as a subtraction because
    // 0x80000000 would be an unsigned literal, which the braces do not allow to narrow to
    // std::int32_t.
    for (const std::int32_t count : {0, -1, -0x7FFFFFFF - 1}) {
        Bytes file(4);
        for (int i = 0; i < 4; ++i)
            file[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> (8 * i));
        plat::CArchive in(file);
        EXPECT_TRUE(ReadBpsFile(in, service)) << count;
        EXPECT_FALSE(in.Failed()) << count;
        for (std::size_t i = 0; i < 8; ++i) EXPECT_TRUE(w.app->m_bpMaps[i].IsEmpty()) << count << " map " << i;
    }
    EXPECT_TRUE(prompt.asked.empty());
}

// What of a list the maps did not take, which a save of the window would lose; the
// breakpoints the user chose to keep are not that.
TEST_F(BpModelTest, WhatAListLeavesOutOfTheMapsAndWhatTheUserChoseToKeep) {
    // Writes a list as the file has it: the count, then each breakpoint through its own
    // Serialize(), with only type and key set and the rest at its defaults.
    auto list = [](std::initializer_list<std::pair<int, std::uint32_t>> records) {
        plat::CArchive ar;
        ar.WriteValue<std::int32_t>(static_cast<std::int32_t>(records.size()));
        for (const auto& [type, key] : records) {
            CBp bp;
            bp.m_type = type;
            bp.m_key = key;
            bp.Serialize(ar);
        }
        return ar.Data();
    };
    const std::uint32_t kA000 = 0xFFF0A000u, kA100 = 0xFFF0A100u;
    // The remote breakpoint comes first, so the test also shows that the reader goes on to the
    // next record after leaving one out.
    const Bytes remoteAndPc = list({{CBp::tRemotePc, 0xA000u}, {CBp::tPc, kA100}});
    const Bytes twoPcs = list({{CBp::tPc, kA000}, {CBp::tPc, kA100}});
    CBpService service(*w.app);
    auto read = [&](const Bytes& file) {
        BpsLeftOut left;
        // Set beforehand to show that the reader clears the flags that do not apply.
        left.cancelled = left.noRemote = true;  // the reading sets every field
        plat::CArchive in(file);
        EXPECT_TRUE(ReadBpsFile(in, service, &left));
        return left;
    };
    auto clear = [&] {
        for (auto& map : w.app->m_bpMaps) map.RemoveAll();
    };

    // Without a remote system the console's breakpoints have no map; the others go in.
    BpsLeftOut left = read(remoteAndPc);
    EXPECT_TRUE(left.noRemote);
    EXPECT_FALSE(left.cancelled);
    EXPECT_NE(w.app->m_bpMaps[0].Find(kA100), nullptr);
    clear();
    {
        CRemoteSystem remote;
        w.app->SetRemote(&remote);
        EXPECT_FALSE(read(remoteAndPc).Any());
        // Breakpoints of this type are kept by the remote system and not in the application's
        // maps, so clear() does not reach them.
        EXPECT_EQ(remote.m_breakpoints.size(), 1u);
        while (!remote.m_breakpoints.empty()) service.Maps().Destroy(remote.m_breakpoints.begin()->second);
        // The application holds only a pointer, so it has to let go of the remote system before
        // the block ends and destroys it.
        w.app->SetRemote(nullptr);
    }
    clear();

    // A key taken: Yes and No are the user's answers; Cancel leaves the rest unread.
    for (const plat::PromptAnswer answer : {plat::PromptAnswer::Yes, plat::PromptAnswer::No, plat::PromptAnswer::Cancel}) {
        clear();
        // Occupies the first key of the list, so reading it raises the question; >A100, the
        // second, is free.
        ASSERT_EQ(Edit(nullptr, {Fields(1, "A000")}), 1);
        prompt.Queue(answer);
        left = read(twoPcs);
        EXPECT_EQ(left.cancelled, answer == plat::PromptAnswer::Cancel);
        EXPECT_FALSE(left.noRemote);
        // The second record shows how far the reading went: Yes and No both settle the first and
        // go on, Cancel stops there.
        EXPECT_EQ(w.app->m_bpMaps[0].Find(kA100) != nullptr, answer != plat::PromptAnswer::Cancel);
    }
    EXPECT_EQ(prompt.asked.size(), 3u);
}

TEST_F(BpModelTest, ViewRecordIsNineteenValuesInItsOrder) {
    model.SetLines(12);
    // Turns off one box and leaves the others on, so the single 0 in the bytes fixes the place of
    // the GROM box: the fifth value, after the line count and three boxes.
    model.m_boxes[CBpModel::bGrom] = 0;
    model.m_boxes[CBpModel::bExpand] = 1;
    plat::CArchive out;
    model.Serialize(out);
    Bytes golden;
    // The line count and eighteen flags, each as 32 bits with the low byte first, make 76 bytes.
    for (int v : {12, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})
        for (int i = 0; i < 4; ++i) golden.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    EXPECT_EQ(out.Data(), golden);
    CBpModel back(*w.app);
    plat::CArchive in(golden);
    back.Serialize(in);
    EXPECT_EQ(back.m_lines, 12);
    EXPECT_EQ(back.m_boxes, model.m_boxes);
    // A line count of 44 is refused as a whole: the old 12 stays, and no nearest allowed value is
    // taken.
    model.SetLines(44);
    EXPECT_EQ(model.m_lines, 12);
}

}  // namespace

namespace {

// "Current" for a remote PC breakpoint is the console's PC: read from it first when it was
// never read, and no breakpoint at all when the console does not answer.
TEST_F(BpModelTest, CurrentOfARemotePcBreakpointIsTheConsolesPcOnceRead) {
    // The silent link comes first, then one with replies queued; link and remote system are new
    // each time, so no PC is known from the round before.
    for (const bool answers : {false, true}) {
        CRecordingLink link;
        CRemoteSystem remote;
        remote.SetLink(&link);
        w.app->SetRemote(&remote);
        w.app->m_system = 2;
        // Its state, then the word the breakpoint replaces and the breakpoint word read back.
        if (answers) link.ReplyWords({0, 0, 0xA180 + 21, 1, 0x1300, 0x8300, 0xB010, 0x2000, 0x0581, remote.BreakWord()});
        // The result is not checked here because it differs between the two rounds; what the
        // remote system then holds tells them apart.
        Edit(nullptr, {[](CBreakpointDlgModel& d) { Fields(CBp::tRemotePc, "Current")(d); }});
        if (answers) {
            ASSERT_EQ(remote.m_breakpoints.size(), 1u);
            // The key is the bare address, without page or device bits: >B010, the PC among the
            // words replied.
            EXPECT_EQ(remote.m_breakpoints.begin()->first, 0xB010u);
        } else {
            // The message reads the first entry of the map, which is allowed because it is only
            // evaluated when the check fails and the map therefore has one.
            EXPECT_TRUE(remote.m_breakpoints.empty())
                << "a breakpoint at a PC never read: >" << std::hex << remote.m_breakpoints.begin()->first;
        }
        while (!remote.m_breakpoints.empty()) model.Service().Maps().Destroy(remote.m_breakpoints.begin()->second);
        // The remote system and its link end with this round of the loop, so the application must
        // not keep the pointer.
        w.app->SetRemote(nullptr);
    }
}

}  // namespace
