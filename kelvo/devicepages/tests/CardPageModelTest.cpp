// The base of the device pages: CRU bit boxes on both systems in their order, the
// activation by system, and the image size field.
#include "kelvo/devicepages/CardPageModel.h"
#include "kelvo/devicepages/tests/PageRig.h"
#include "kelvo/target/AmsCard.h"
#include "platform/tests/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Log = std::vector<std::string>;

// One click on a bit box. In systems, 1 is the simulation, 2 the real console and 3 both; side is
// 1 for an output and 0 for an input. The expected log is compared in order, so it also fixes
// which system is written first.
struct BitCase {
    const char* name;
    std::uint32_t systems;
    int side;
    bool answered;  // the card answers at its base
    Log expected;
    Log messages;
};

// Box 3 stands for the CRU address base + 2 * 3, hence >1E06. An input cannot be driven on the
// real console, so its box reaches the simulation alone even when both systems are selected.
TEST(CardPageModel, CruBitBoxesWriteTheRealConsoleFirstAndOutputsOnly) {
    const BitCase cases[] = {
        {"output, both systems", 3, 1, true, {"remote S >1E06", "sim out >1E06=1"}, {}},
        {"input, both systems", 3, 0, true, {"sim in >1E06=1"}, {}},
        {"output, real console only", 2, 1, true, {"remote S >1E06"}, {}},
        {"output, simulation only", 1, 1, true, {"sim out >1E06=1"}, {}},
        {"nothing answers", 1, 1, false, {"sim out >1A06=1"}, {"No device at this address"}},
    };
    for (const BitCase& c : cases) {
        SCOPED_TRACE(c.name);
        PageRig rig;
        CCard* sams = rig.S().Card(4);
        CCardPageModel page(*rig.app, sams);
        rig.Select(c.systems);
        page.OnSetActive();
        // Moved on the page only and after the activation; the card stays at its own base, so
        // nothing answers at >1A00.
        if (!c.answered) page.m_cruBase = 0x1A00;  // where no card is
        // Empties the log, so that the traffic of the activation does not count as the box's.
        rig.Take();
        (c.side ? page.m_outBit : page.m_inBit)[3] = true;
        page.OnCruBitBox(3, c.side);
        Log got = rig.Take();
        // The boxes are read back after the write: drop those reads of the real console.
        std::erase_if(got, [](const std::string& e) { return e.rfind("remote T", 0) == 0; });
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(rig.Asked(), c.messages);
    }
}

TEST(CardPageModel, TwoAnsweringDevicesAreCounted) {
    PageRig rig;
    CCard* sams = rig.S().Card(4);
    // Both cards now share a base, and a single bit written there is answered twice. The user has
    // to hear of the clash, not just of success.
    sams->m_cruBase = 0x1300;  // where the RS232 card is
    CCardPageModel page(*rig.app, sams);
    page.OnSetActive();
    page.m_outBit[7] = true;
    page.OnCruBitBox(7, 1);
    EXPECT_EQ(rig.Asked(), Log{"2 devices answered"});
}

TEST(CardPageModel, ActivationShowsWhatEachSystemCanSet) {
    PageRig rig;
    CCard* sams = rig.S().Card(4);
    CCardPageModel page(*rig.app, sams);
    // The real console has a base of its own for the card, different from the simulated >1E00, so
    // the test can tell which of the two the page uses.
    rig.remote.m_cruTable[4] = 0x1E80;
    rig.Select(2);
    // One reply per input bit, with bit 1 alone at 0, so a shifted or inverted reading would show.
    for (int i = 0; i < 16; ++i) rig.link.Reply({i == 1 ? 0 : 1});
    page.OnSetActive();
    EXPECT_EQ(page.m_cruText, "-->1E80");
    EXPECT_TRUE(page.m_inBit[0]);
    EXPECT_FALSE(page.m_inBit[1]);
    EXPECT_FALSE(page.Shown(1104));
    EXPECT_TRUE(page.Shown(1851));
    EXPECT_FALSE(page.Enabled(1471));
    EXPECT_FALSE(page.Enabled(1473));
    EXPECT_FALSE(page.Enabled(1579));
    // The real console's input bits at its own base.
    const Log got = rig.Take();
    ASSERT_EQ(got.size(), 16u);
    EXPECT_EQ(got.front(), "remote T >1E80");
    // With the simulation again, what the real-console activation hid comes back.
    rig.Select(1);
    // The same page object is activated again: rows and controls switched off for the real console
    // must be switched on explicitly, or they would stay off.
    page.OnSetActive();
    EXPECT_EQ(page.m_cruText, " 1E00");
    EXPECT_TRUE(page.Shown(1104));
    EXPECT_FALSE(page.Shown(1851));
    EXPECT_TRUE(page.Enabled(1473));
    EXPECT_EQ(page.m_id, "AMS");
}

TEST(CardPageModel, ForcedBitsGoToTheRealConsoleOnly) {
    PageRig rig;
    CCardPageModel page(*rig.app, rig.S().Card(4));
    page.OnSetActive();
    rig.Take();
    // The simulation must not be written in place of the real console, so the log stays empty.
    page.ForceCruBit(2, 1);  // simulation only: nothing
    EXPECT_EQ(rig.Take(), Log{});
    rig.Select(3);
    page.OnSetActive();
    rig.Take();
    page.ForceCruBit(2, 1);
    page.ForceCruBit(2, 0);
    Log got = rig.Take();
    std::erase_if(got, [](const std::string& e) { return e.rfind("remote T", 0) == 0; });
    // Bit 2 is at >1E00 + 2 * 2 = >1E04; a 1 is sent as a set and a 0 as a reset. No simulated
    // output appears although both systems are selected.
    EXPECT_EQ(got, (Log{"remote S >1E04", "remote R >1E04"}));
}

// A size typed over an image of >2000 bytes. The size and the bytes held are separate, because a
// smaller size leaves the loaded bytes in place.
struct SizeCase {
    const char* typed;
    std::uint32_t size;  // of the image afterwards
    std::uint32_t stored;  // bytes the image holds
    const char* shown;
    int result;
};

// Growing to >8000 reads the file again, while >1000 changes the size alone and still holds >2000
// bytes. Numbers that are too large are refused but stay on view in eight digits; "G" is replaced
// by the old size, and an empty field stays empty.
TEST(CardPageModel, SizeFieldsReloadOnlyWhenTheImageGrows) {
    const SizeCase cases[] = {
        {"8000", 0x8000, 0x8000, "00008000", 1},
        {"1000", 0x1000, 0x2000, "00001000", 1},
        {"FFFFFFFE", 0x2000, 0x2000, "FFFFFFFE", 0},
        {"1000001", 0x2000, 0x2000, "01000001", 0},
        {"G", 0x2000, 0x2000, "2000", 0},
        {"", 0x2000, 0x2000, "", 0},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.typed);
        PageRig rig;
        {
            std::ofstream f(rig.m.folder.Path() / "Image.bin", std::ios::binary);
            // The file is longer than the largest accepted size, and each byte is the low byte of
            // its offset, so offset >7FFF must read >FF after the reload.
            for (int i = 0; i < 0x9000; ++i) f.put(static_cast<char>(i));
        }
        CCard* karte = rig.S().Card(10);
        karte->m_images[0].Link(CChip::rom, "Image.bin", 0x2000);
        CCardPageModel page(*rig.app, karte);
        page.OnSetActive();
        page.NoteShown(page.m_size[0]);
        EXPECT_EQ(page.m_size[0], "2000");
        page.m_size[0] = c.typed;
        EXPECT_EQ(page.ChangeSize(0), c.result);
        EXPECT_EQ(page.m_size[0], c.shown);
        EXPECT_EQ(karte->m_images[0].m_size, c.size);
        EXPECT_EQ(karte->m_images[0].Length(), c.stored);
        if (c.stored == 0x8000) {
            EXPECT_EQ(karte->m_images[0].Bytes()[0x7FFF], 0xFF);
        }
        page.OnSetActive();
        // Activation writes the field anew from the image, which removes a refused number and goes
        // back to the short form of four digits.
        EXPECT_EQ(page.m_size[0], c.size == 0x1000 ? "1000" : c.size == 0x8000 ? "8000" : "2000");
    }
}

TEST(CardPageModel, ChangeAsksToSaveAndLoadsTheChosenFile) {
    PageRig rig;
    const auto folder = rig.m.folder.Path();
    {
        std::ofstream f(folder / "New.bin", std::ios::binary);
        f << "ABCD";
    }
    CCard* karte = rig.S().Card(10);
    // A RAM image with a file name, so changing the file first brings up the question about
    // saving.
    karte->m_images[0].Link(CChip::ram, "Old.bin", 0x10);
    CCardPageModel page(*rig.app, karte);
    page.OnSetActive();
    // Cancel: nothing at all.
    rig.prompt.Queue(plat::PromptAnswer::Cancel);
    // Counts the calls of the file chooser: after Cancel it must not open at all.
    int asked = 0;
    page.ChangeFile(0, [&](const std::filesystem::path&) {
        ++asked;
        return std::string();
    });
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(rig.Asked(), Log{"Save memory to existing file?"});
    // No, then a file: loaded up to the image's size.
    rig.prompt.Queue(plat::PromptAnswer::No);
    std::filesystem::path start;
    page.ChangeFile(0, [&](const std::filesystem::path& from) {
        start = from;
        return (folder / "New.bin").string();
    });
    // The chooser is told to start in the simulation folder, and the path it returns becomes the
    // image's file name unchanged.
    EXPECT_EQ(start, rig.app->m_simulationFolder);
    EXPECT_EQ(karte->m_images[0].m_fileName, (folder / "New.bin").string());
    EXPECT_EQ(karte->m_images[0].Bytes()[1], 'B');
    // "No" must not write the old file, which did not exist before either.
    EXPECT_FALSE(std::filesystem::exists(folder / "Old.bin"));
}

// "Yes" when the disk is full: the user is told, the old file stays whole, and the file
// chosen next is still loaded.
TEST(CardPageModel, ASaveTheDiskRefusesIsToldAndLeavesTheOldFile) {
    PageRig rig;
    const auto old = rig.m.folder.Path() / "Old.bin";
    {
        std::ofstream f(old, std::ios::binary);
        f << "old";
    }
    CCard* karte = rig.S().Card(10);
    // The image holds >2000 bytes, 8192, which is more than the limit of 4096 set below, so the
    // save has to fail part way.
    karte->m_images[0].Link(CChip::nvRam, old.string(), 0x2000);
    CCardPageModel page(*rig.app, karte);
    page.OnSetActive();
    rig.prompt.Queue(plat::PromptAnswer::Yes);
    int chosen = 0;
    {
        // The limit holds within this block only, so the checks after it run without it.
        FileSizeLimit limit(4096);
        page.ChangeFile(0, [&](const std::filesystem::path&) {
            ++chosen;
            // An empty path means that no file was chosen; the test needs only the count, which
            // shows that the failed save did not end the change.
            return std::string();
        });
    }
    EXPECT_EQ(rig.Asked(), (Log{"Save memory to existing file?", "Cannot write file " + old.string()}));
    EXPECT_EQ(chosen, 1);
    // Still the three bytes of "old": a save that opened this file for writing before it failed
    // would have cut it short.
    EXPECT_EQ(std::filesystem::file_size(old), 3u);
}

}  // namespace
