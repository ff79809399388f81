// The Ramdisk page: the ROS drive table shown and edited, RAMBO and ROS words, and the
// drives' ".dsk" export and import, on the simulation, over the recorded link and on the
// hook console.
#include "kelvo/devicepages/RamdiskPageModel.h"
#include "kelvo/devicepages/tests/LoopRig.h"
#include "kelvo/devicepages/tests/PageRig.h"
#include "kelvo/target/RamdiskCard.h"
#include "platform/Files.h"
#include "platform/tests/UnwritableTarget.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

namespace {

using Log = std::vector<std::string>;
using plat::PromptAnswer;

// Start counts pages of >800 bytes in the card's second image and sectors counts 256-byte sectors,
// so eight sectors fill a page and 360 sectors take 45 pages.
struct Drive {
    int start, sectors;
};

// Drive table entry, drive number and sector 0 of each drive straight into the card.
void SetDrives(CCard& card, const std::vector<Drive>& drives) {
    // Image 0 holds the DSR RAM with the table at >200, image 1 the pages that hold the disks.
    // Callers must run this before the page model is activated, because the model takes up the
    // table at that point.
    std::uint8_t* dsr = card.m_images[0].Bytes();
    // Ten entries of four bytes. Rows beyond the given list end up as zero words here, but their
    // drive numbers are left as they were.
    std::fill_n(dsr + 0x200, 40, 0);
    for (std::size_t i = 0; i < drives.size(); ++i) {
        // The first word of an entry is the page shifted left by one with the low bit set: page
        // >10 is stored as >0021. A listed drive {0, 0} therefore gets the word 1, while a row not
        // listed stays 0.
        const int word = drives[i].start * 2 + 1;
        std::uint8_t* e = dsr + 0x200 + 4 * i;
        e[0] = static_cast<std::uint8_t>(word >> 8);
        e[1] = static_cast<std::uint8_t>(word);
        e[2] = static_cast<std::uint8_t>(drives[i].sectors >> 8);
        e[3] = static_cast<std::uint8_t>(drives[i].sectors);
        // A drive number is kept twice in a ten-byte record, as a character and then as a binary
        // value: row 0 gets '1' and 1. OnNumber has to keep the two in step.
        dsr[0x2F2 + 10 * i] = static_cast<std::uint8_t>('1' + i);
        dsr[0x2F3 + 10 * i] = static_cast<std::uint8_t>(1 + i);
        // Page >10 begins at byte >8000 of the image. Even a drive of size 0 has its sector 0
        // written, so the image must reach that page.
        std::uint8_t* sector0 = card.m_images[1].Bytes() + 0x800 * drives[i].start;
        const std::string name = "DISK" + std::to_string(i) + "     ";
        std::copy_n(name.begin(), 10, sector0);
        // The disk's own idea of its size, high byte first. It equals the table's size here, so a
        // test that wants a mismatch has to change these bytes afterwards.
        sector0[10] = static_cast<std::uint8_t>(drives[i].sectors >> 8);
        sector0[11] = static_cast<std::uint8_t>(drives[i].sectors);
        sector0[13] = 'D', sector0[14] = 'S', sector0[15] = 'K';
    }
}

// Offset 0 gives the page word (page * 2 + 1) and offset 2 the sector count, both stored high byte
// first.
int EntryWord(CCard& card, int row, int offset) {
    const std::uint8_t* e = card.m_images[0].Bytes() + 0x200 + 4 * row + offset;
    return e[0] << 8 | e[1];
}

// The base part is built first, so the simulator and the application object exist when the two
// members bind to them. The recorder sits in the IDE slot by default and leaves the RAM disk card
// in place.
struct RamdiskRig : PageRig {
    CCard& card = *S().m_ramdisk;
    CRamdiskPageModel page{*app};
};

TEST(RamdiskPageModel, MarksShowWhatFollowsEachDrive) {
    // Drive 1 ends where drive 2 starts, drive 2 one page short of drive 3, drive 3 one
    // page over drive 4; drive 5 has no size.
    RamdiskRig rig;
    // Sizes turn into pages at eight sectors a page. Row 1 ends before >3D + 45 = >6A and row 2
    // starts at >6B, a gap marked "+". Row 2 takes 47 pages and ends before >9A while row 3 starts
    // at >99, an overlap marked "!".
    SetDrives(rig.card, {{0x10, 360}, {0x10 + 45, 360}, {0x10 + 91, 376}, {0x10 + 137, 720}, {0x200, 0}});
    rig.page.OnSetActive();
    struct Row {
        int row;
        const char *label, *first, *size, *mark, *name, *diskSize;
    };
    // Row 4 has a start page but no size: the page and size still show, while label, disk name and
    // disk size stay blank although SetDrives wrote a sector 0 there. Row 5 was never listed and
    // shows zeros.
    const Row rows[] = {{0, "DSK", "010", "360.", "", "DISK0     ", "360."},
                        {1, "DSK", "03D", "360.", "+", "DISK1     ", "360."},
                        {2, "DSK", "06B", "376.", "!", "DISK2     ", "376."},
                        {4, "", "200", "0.", "", "", ""},
                        {5, "", "000", "0.", "", "", ""}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(rig.page.m_dskLabel[r.row], r.label);
        EXPECT_EQ(rig.page.m_first[r.row], r.first);
        EXPECT_EQ(rig.page.m_size[r.row], r.size);
        EXPECT_EQ(rig.page.m_mark[r.row], r.mark);
        EXPECT_EQ(rig.page.m_diskName[r.row], r.name);
        EXPECT_EQ(rig.page.m_diskSize[r.row], r.diskSize);
    }
    EXPECT_EQ(rig.page.m_number[4], "5");
    EXPECT_EQ(rig.page.m_total, "0800");
    EXPECT_EQ(rig.page.m_ramboStart, "None");
}

TEST(RamdiskPageModel, PageTextIsLowerCaseAndSetGoesToBothSystems) {
    RamdiskRig rig;
    // The window at >5800 selects a page when given a number. With -1, as further down, the call
    // reports the current page instead.
    rig.card.SetPage(0x5800, 0x1F);
    rig.page.OnSetActive();
    EXPECT_EQ(rig.page.m_page, "1f");
    rig.Select(3);
    // Drops what the activation and the selection logged, so that the checks below see the traffic
    // of OnSetPage alone.
    rig.Take();
    rig.page.m_page = "2A";
    rig.page.OnSetPage();
    EXPECT_EQ(rig.card.SetPage(0x5800, -1), 0x2A);
    const Log log = rig.Take();
    ASSERT_FALSE(log.empty());
    // The last entry must belong to the real console; together with the check on the card this
    // proves that selection 3 reached both systems.
    EXPECT_EQ(log.back().rfind("remote", 0), 0u);
}

TEST(RamdiskPageModel, NextFindsTheFirstGapAndCapsItsSize) {
    struct Case {
        const char* what;
        std::vector<Drive> drives;
        int row;
        int start, sectors;  // entry afterwards
        const char* text;    // first-page text afterwards ("" when refreshed)
    };
    // In the first case the two upper drives cover >10 to >69, so the gap starts at >6A and the
    // entry word becomes >D5. 200 pages would hold 1600 sectors, which is cut to 1440. In the
    // second, 55 - 45 = 10 pages remain, which gives 80.
    const Case cases[] = {
        // Two drives back to back, then 200 free pages: 1440 sectors, not 1600.
        {"gap of 200", {{0x10, 360}, {0x10 + 45, 360}, {0x10 + 90 + 200, 360}, {0, 0}}, 3, 0x10 + 90, 1440, "06A"},
        // A gap of 10 pages gives 80 sectors.
        {"small gap", {{0x10, 360}, {0x10 + 55, 360}, {0, 0}}, 2, 0x10 + 45, 80, "03D"},
        // No drive of non-zero size above: the table stays and the text shows four digits.
        {"none above", {{0x10, 360}, {0x400, 0}}, 0, 0x10, 360, "0010"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RamdiskRig rig;
        SetDrives(rig.card, c.drives);
        rig.page.OnSetActive();
        rig.page.m_first[c.row] = "next";
        rig.page.OnFirstPage(c.row);
        // For "none above" the expected values equal the starting ones, so this also catches a
        // table that was changed without a drive to follow.
        EXPECT_EQ(EntryWord(rig.card, c.row, 0), c.start * 2 + 1);
        EXPECT_EQ(EntryWord(rig.card, c.row, 2), c.sectors);
        EXPECT_EQ(rig.page.m_first[c.row], c.text);
    }
}

TEST(RamdiskPageModel, ResizeAsksAndMovesTheFollowingDrives) {
    struct Case {
        const char* what;
        int row;
        const char* size;
        std::vector<PromptAnswer> answers;
        Log asked;
        std::vector<Drive> after;  // entries 0-2 afterwards
    };
    const std::string up = "This will leave a gap before next drive(s). Move them up?";
    const std::string down = "This will overlap with next drive(s). Move them down?";
    // 180 sectors need 22.5 pages, rounded up to 23, so the next drive moves to >10 + 23 and the
    // one after it to >10 + 23 + 45 = >10 + 68. Growing to 720 sectors takes 90 pages and pushes
    // them to +90 and +135. Answering No applies the new size and leaves the others overlapped,
    // whereas Cancel puts the old size back.
    const Case cases[] = {
        {"shrink, move up", 0, "180.", {PromptAnswer::Yes}, {up}, {{0x10, 180}, {0x10 + 23, 360}, {0x10 + 68, 360}}},
        {"grow, move down", 0, "720.", {PromptAnswer::Yes}, {down}, {{0x10, 720}, {0x10 + 90, 360}, {0x10 + 135, 360}}},
        {"grow, no move", 0, "720.", {PromptAnswer::No}, {down}, {{0x10, 720}, {0x10 + 45, 360}, {0x10 + 90, 360}}},
        {"cancel, fits: size back", 0, "720.", {PromptAnswer::Cancel}, {down},
         {{0x10, 360}, {0x10 + 45, 360}, {0x10 + 90, 360}}},
        {"remove next drives", 1, "0.", {PromptAnswer::Yes}, {"Remove next drive(s) too?"},
         {{0x10, 360}, {0, 0}, {0, 0}}},
        {"cancel the removal", 1, "0.", {PromptAnswer::Cancel}, {"Remove next drive(s) too?"},
         {{0x10, 360}, {0x10 + 45, 360}, {0x10 + 90, 360}}},
        // The last row asks nothing about the drives after it.
        {"last row to 0", 9, "0.", {}, {}, {{0x10, 360}, {0x10 + 45, 360}, {0x10 + 90, 360}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RamdiskRig rig;
        std::vector<Drive> drives = {{0x10, 360}, {0x10 + 45, 360}, {0x10 + 90, 360}};
        // The table is filled to ten rows so that row 9 has a size to give up. Its single page at
        // >7F0 lies far beyond the three drives under test, so moving those cannot run into it.
        drives.resize(10, {0x7F0, 8});
        drives[9] = {0x7F0, 8};
        for (int i = 3; i < 9; ++i) drives[static_cast<std::size_t>(i)] = {0, 0};
        SetDrives(rig.card, drives);
        rig.page.OnSetActive();
        // The answers must be waiting before OnResize runs, since it asks its questions within the
        // call.
        for (PromptAnswer a : c.answers) rig.prompt.Queue(a);
        rig.page.m_size[c.row] = c.size;
        rig.page.OnResize(c.row);
        EXPECT_EQ(rig.Asked(), c.asked);
        for (int i = 0; i < 3; ++i) {
            const Drive d = c.after[static_cast<std::size_t>(i)];
            // A removed drive must have a page word of 0, not the 1 that start * 2 + 1 would give
            // for page 0.
            EXPECT_EQ(EntryWord(rig.card, i, 0), d.start ? d.start * 2 + 1 : 0) << i;
            EXPECT_EQ(EntryWord(rig.card, i, 2), d.sectors) << i;
        }
    }
}

TEST(RamdiskPageModel, RamboCountFromTheBox) {
    struct Case {
        const char *start, *last;
        int count;
    };
    // The stored count is in units of four pages: >700 to >7FF is 256 pages, hence 64. "None" and
    // a start beyond the last page both store 0. "Rest" takes its start from the drives, which end
    // before page >6A, and comes to >1E6 units.
    const Case cases[] = {{"None", "0800", 0}, {"0900", "0800", 0}, {"0700", "07FF", 64}, {"Rest", "0800", 0x1E6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        RamdiskRig rig;
        SetDrives(rig.card, {{0x10, 360}, {0x10 + 45, 360}});
        rig.page.OnSetActive();
        // A non-zero high byte beforehand makes the cases that expect 0 meaningful: the handler
        // has to write the whole word, not leave it or change only the low byte.
        rig.card.m_images[0].Bytes()[0x1888] = 0x12;  // some count before
        rig.page.m_ramboStart = c.start;
        rig.page.m_lastPage = c.last;
        rig.page.NoteShown(rig.page.m_lastPage);
        rig.page.OnRambo();
        const std::uint8_t* w = rig.card.m_images[0].Bytes() + 0x1888;
        EXPECT_EQ(w[0] << 8 | w[1], c.count);
    }
}

TEST(RamdiskPageModel, RamboAndRosReadBack) {
    RamdiskRig rig;
    std::uint8_t* dsr = rig.card.m_images[0].Bytes();
    // Memory table: entry 2 holds page >7F8; the card's last page is (>7F8 + 8) OR 3 + 1.
    dsr[0x1898 + 4] = 0x0F, dsr[0x1898 + 5] = 0xF1;
    // Two units of RAMBO. With the last page at >804 the page must work back to a start of >800
    // and a span of 4.
    dsr[0x1888] = 0, dsr[0x1889] = 2;
    // ROS in page 5, version text at its >5FDC.
    dsr[0x14] = 0, dsr[0x15] = 11;
    // Page 5 begins at >2800 of the image, and >5FDC lies >7DC into a page window that begins at
    // >5800. The page word set just before is 5 * 2 + 1 = 11, the same coding as in the drive
    // table.
    std::copy_n("ROS 8.14F ", 10, rig.card.m_images[1].Bytes() + 5 * 0x800 + 0x7DC);
    // A non-zero word here shows as auto start. Clearing the box has to zero both bytes, which the
    // OR below checks in one go.
    dsr[0x36] = 0x42, dsr[0x37] = 0x28;
    rig.page.OnSetActive();
    EXPECT_EQ(rig.page.m_lastPage, "0804");
    EXPECT_EQ(rig.page.m_ramboSpan, "0004");
    EXPECT_EQ(rig.page.m_ramboStart, "0800");
    EXPECT_EQ(rig.page.m_ros, "0005");
    EXPECT_EQ(rig.page.m_version, "ROS 8.14F ");
    EXPECT_TRUE(rig.page.m_autoStart);
    rig.page.m_autoStart = false;
    rig.page.OnAutoStart();
    EXPECT_EQ(dsr[0x36] | dsr[0x37], 0);
    rig.page.m_ros = "0007";
    rig.page.OnRos();
    // Page 7 is stored as 7 * 2 + 1 = 15.
    EXPECT_EQ(dsr[0x14] << 8 | dsr[0x15], 15);
    // The edits must mark the DSR image as changed, or nothing would show that it differs from its
    // file.
    EXPECT_TRUE(rig.card.m_images[0].m_dirty);
}

// Export and import of the drives, on the simulation.
class RamdiskDisks : public ::testing::Test {
protected:
    RamdiskRig rig;
    std::filesystem::path File(const std::string& name) { return rig.m.folder.Path() / name; }
    // Stands in for the file dialog: it ignores both arguments and returns the given path. The
    // path is captured by value, so the chooser may outlive the argument.
    CRamdiskPageModel::DiskChooser Choose(const std::filesystem::path& path) {
        return [path](bool, const std::filesystem::path&) { return path.string(); };
    }
    // Returns a copy, so a snapshot taken before an import can be compared with the card
    // afterwards.
    std::vector<std::uint8_t> Pages(int first, int count) {
        const std::uint8_t* b = rig.card.m_images[1].Bytes() + 0x800 * first;
        return {b, b + 0x800 * count};
    }
    void SetUp() override {
        std::uint8_t* image = rig.card.m_images[1].Bytes();
        // The term i * 7 alone repeats every 256 bytes. Adding the page number makes neighbouring
        // pages differ, so an export from a wrong page shows up. It has to run before SetDrives,
        // whose sector 0 data it would otherwise overwrite.
        for (std::uint32_t i = 0; i < rig.card.m_images[1].m_size; ++i) image[i] = static_cast<std::uint8_t>(i * 7 + i / 2048);
        // The sizes cover different paths: 360 fills whole pages, 364 ends in the middle of one,
        // 720 is larger than the imported file, and 0 is a drive without a format.
        SetDrives(rig.card, {{0x10, 360}, {0x40, 364}, {0x100, 720}, {0x200, 0}});
        rig.page.OnSetActive();
    }
};

TEST_F(RamdiskDisks, ExportWritesWholePagesOfTheDrive) {
    struct Case {
        int row, first, bytes;
    };
    // 360 sectors are exactly 45 pages or 92160 bytes. 364 sectors need 45.5 pages, so 46 are
    // written, 94208 bytes, including the half page behind the drive's last sector.
    for (const Case c : {Case{0, 0x10, 92160}, Case{1, 0x40, 94208}}) {
        SCOPED_TRACE(c.row);
        const auto out = File("drive" + std::to_string(c.row) + ".dsk");
        EXPECT_EQ(rig.page.Export(c.row, Choose(out)), 1);
        std::vector<std::uint8_t> written;
        ASSERT_TRUE(plat::ReadWholeFile(out, written));
        EXPECT_EQ(written.size(), static_cast<std::size_t>(c.bytes));
        EXPECT_EQ(written, Pages(c.first, c.bytes / 2048));
    }
    // No question may appear, because sector 0 of both drives gives the same size as the table.
    EXPECT_EQ(rig.Asked(), Log{});
}

TEST_F(RamdiskDisks, ExportAsksWhenTheDiskSaysOtherwise) {
    // Changes only the low byte of the size, from >0168 to >0170, so the table says 360 and the
    // disk 368.
    rig.card.m_images[1].Bytes()[0x10 * 0x800 + 11] = 0x70;  // the disk says 368
    const auto out = File("other.dsk");
    rig.prompt.Queue(PromptAnswer::No);
    EXPECT_EQ(rig.page.Export(0, Choose(out)), 1);
    EXPECT_EQ(rig.Asked(), Log{"Drive and disk sizes don't match. Use drive size?"});
    // Answering No takes the disk's size: 368 sectors are 46 pages, one more than the drive's 45.
    EXPECT_EQ(std::filesystem::file_size(out), 46u * 2048);
    rig.prompt.Queue(PromptAnswer::Cancel);
    EXPECT_EQ(rig.page.Export(0, Choose(File("none.dsk"))), 0);
    EXPECT_FALSE(std::filesystem::exists(File("none.dsk")));
}

TEST_F(RamdiskDisks, ExportRefusesATargetMarkedReadOnlyAndKeepsIt) {
    // A file and a pipe marked read-only, and a folder: "Cannot open file" and the target
    // as it was (the mode is honoured as root too).
    using test_targets::Unwritable;
    for (const Unwritable kind : {Unwritable::file, Unwritable::pipe, Unwritable::folder}) {
        const auto target = File("target" + std::to_string(static_cast<int>(kind)) + ".dsk");
        SCOPED_TRACE(target);
        test_targets::MakeUnwritable(target, kind, "old disk");
        EXPECT_EQ(rig.page.Export(0, Choose(target)), 0);
        // Asked also empties the list, so a message from one kind of target cannot satisfy the
        // check for the next.
        EXPECT_EQ(rig.Asked(), Log{"Cannot open file " + target.string()});
        test_targets::ExpectAsItWas(target, kind, "old disk");
    }
}

TEST_F(RamdiskDisks, ImportTrustsTheFileSizeWhenAsked) {
    // 92161 bytes whose sector 0 says 360: 361 sectors, 46 pages, into the 720-sector drive.
    std::vector<std::uint8_t> disk(92161);
    for (std::size_t i = 0; i < disk.size(); ++i) disk[i] = static_cast<std::uint8_t>(i * 13 + 1);
    disk[10] = 0x01, disk[11] = 0x68, disk[13] = 'D', disk[14] = 'S', disk[15] = 'K';
    const auto in = File("in.dsk");
    ASSERT_TRUE(plat::WriteFileAtomic(in, disk));
    // The page just behind the imported data, still inside the drive. It is saved now to prove
    // later that the import stops after 46 pages.
    const auto after = Pages(0x100 + 46, 1);
    // The answers are used in the order queued: Yes to trusting the file size, then Ok to the
    // notice that the disk is smaller.
    rig.prompt.Queue(PromptAnswer::Yes);
    rig.prompt.Queue(PromptAnswer::Ok);
    EXPECT_EQ(rig.page.Import(2, Choose(in)), 1);
    EXPECT_EQ(rig.Asked(), (Log{"File size (92161. bytes) does not match size in disk directory (360. sectors). Trust "
                                "file size?",
                                "Disk is smaller than drive (361. sectors)."}));
    std::vector<std::uint8_t> expect = disk;
    // The last page is filled up with zeros, 94208 - 92161 = 2047 of them, so no old bytes remain
    // behind the data.
    expect.resize(46 * 2048, 0);
    EXPECT_EQ(Pages(0x100, 46), expect);
    EXPECT_EQ(Pages(0x100 + 46, 1), after);
    EXPECT_TRUE(rig.card.m_images[1].m_dirty);
    // The drive keeps its size.
    EXPECT_EQ(EntryWord(rig.card, 2, 2), 720);
}

TEST_F(RamdiskDisks, ImportRefusalsAndQuestions) {
    // Into a drive of size 0: no dialog at all.
    bool asked = false;
    // The chooser records that it was called, which shows that the size check comes before the
    // dialog.
    EXPECT_EQ(rig.page.Import(3, [&](bool, const std::filesystem::path&) { asked = true; return std::string(); }), 0);
    EXPECT_FALSE(asked);
    EXPECT_EQ(rig.Asked(), Log{"Drive is not formatted."});
    // A file without "DSK" goes in after OK, truncated to the drive.
    std::vector<std::uint8_t> disk(400 * 256, 0x5A);
    // The size field says >0190 = 400 sectors, which agrees with the file's length, so the
    // question about file size does not arise. Bytes 13 to 15 are left at >5A and fail the test
    // for "DSK".
    disk[10] = 0x01, disk[11] = 0x90;
    const auto in = File("plain.dsk");
    ASSERT_TRUE(plat::WriteFileAtomic(in, disk));
    EXPECT_EQ(rig.page.Import(0, Choose(in)), 1);
    EXPECT_EQ(rig.Asked(), (Log{"This file doesn't seem to contain a valid disk image.",
                                "Disk is bigger than drive (400. sectors) and will be truncated."}));
    // The drive covers pages >10 to >3C. The first is left out because bytes 10 and 11 of its
    // sector 0 are not >5A, which leaves 44 pages.
    EXPECT_EQ(Pages(0x11, 44), std::vector<std::uint8_t>(44 * 2048, 0x5A));
    // A file that is not there.
    EXPECT_EQ(rig.page.Import(0, Choose(File("missing.dsk"))), 0);
    EXPECT_EQ(rig.Asked(), Log{"Cannot open file " + File("missing.dsk").string()});
}

TEST(RamdiskPageModel, OnTheRealConsoleTheTableIsReadOverTheLink) {
    PageRig rig;
    CRamdiskPageModel page(*rig.app);
    rig.Select(2);
    page.OnSetActive();
    const Log log = rig.Take();
    // The recording link answers nothing: the reads of the table were asked for and failed.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const std::string& e) { return e.rfind("remote read >4200 #40", 0) == 0; }));
    EXPECT_FALSE(page.HaveTable());
}

TEST(RamdiskPageModel, OnTheHookConsoleTheDriveTableReadsAsHeld) {
    LoopRig rig;
    rig.Start();
    CCard& card = *rig.Console().m_ramdisk;
    // The card has to be switched on in the simulated console before the page reads it over the
    // link.
    card.m_switchedOn = 1;
    // The first drive takes 45 pages and the second starts 46 further on, so one free page lies
    // between them and the mark is "+".
    SetDrives(card, {{0x10, 360}, {0x10 + 46, 720}});
    CRamdiskPageModel page(*rig.app);
    page.OnSetActive();
    EXPECT_EQ(page.m_first[0], "010");
    EXPECT_EQ(page.m_size[1], "720.");
    EXPECT_EQ(page.m_mark[0], "+");
    EXPECT_EQ(page.m_diskName[1], "DISK1     ");
    EXPECT_EQ(page.m_number[1], "2");
    // A drive number written there lands in that console's DSR RAM.
    page.m_number[1] = "7";
    page.OnNumber(1);
    // Row 1 has its record ten bytes after row 0. Both forms of the number must arrive, the
    // character '7' and the value 7.
    EXPECT_EQ(card.m_images[0].Bytes()[0x2F2 + 10], '7');
    EXPECT_EQ(card.m_images[0].Bytes()[0x2F3 + 10], 7);
}

}  // namespace
