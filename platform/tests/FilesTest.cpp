// The atomic writer: a file the user owns is replaced whole or not at all, and keeps what
// it was besides its contents (its mode, the link that names it, its neighbours).
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs plat's file functions against a real file system, each test in an empty folder of its own,
// named by process id and test name so that test programs running side by side don't meet.
// WriteFileAtomic is both what is tested and the way most files are set up; contents are read back
// through plat::ReadWholeFile, while modes and names are asked of the system directly. A refused
// or abandoned write is judged by what it leaves behind as well as by its result. UserMayWrite is
// also asked about bare mode bits.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("plat_files_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process that died before TearDown may have left this folder, and its id can come round
        // again; stale entries would upset the exact lists compared with Names().
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // EXPECT rather than ASSERT, since ASSERT returns without a value and can't stand in a
    // function that gives a string. After a failed read the test goes on with whatever bytes
    // holds.
    std::string Read(const fs::path& path) {
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(plat::ReadWholeFile(path, bytes)) << path;
        return std::string(bytes.begin(), bytes.end());
    }
    // stat follows links, so a link gives its target's mode. The mask drops the file type and
    // keeps the permission, set-id and sticky bits: 0100600 becomes 0600.
    static unsigned Mode(const fs::path& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        return st.st_mode & 07777;
    }
    // Directory order is unspecified, hence the sort. Names starting with a dot are listed too, so
    // a leftover temporary file shows up even when hidden.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir;
};

TEST_F(FilesTest, AReplacedFileKeepsItsModeAndANewOneTakesTheUmask) {
    const fs::path secret = dir / "secret.wks";
    ASSERT_TRUE(plat::WriteFileAtomic(secret, std::string_view("old")));
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    ASSERT_TRUE(plat::WriteFileAtomic(secret, std::string_view("new")));
    EXPECT_EQ(Read(secret), "new");
    EXPECT_EQ(Mode(secret), 0600u);
    // The execute bits in 0750 are ones a plain new file doesn't get, so this mode can only have
    // come from the old file.
    ASSERT_EQ(::chmod(secret.c_str(), 0750), 0);
    ASSERT_TRUE(plat::WriteFileAtomic(secret, std::string_view("again")));
    EXPECT_EQ(Mode(secret), 0750u);

    // The umask belongs to the whole process, so the old one is kept to be put back. A new file
    // asks for 0666, and 0666 without 027 leaves 0640.
    const mode_t mask = ::umask(027);
    ASSERT_TRUE(plat::WriteFileAtomic(dir / "fresh.txt", std::string_view("x")));
    ::umask(mask);
    EXPECT_EQ(Mode(dir / "fresh.txt"), 0640u);
}

TEST_F(FilesTest, ALinkStaysALinkAndItsTargetGetsTheContents) {
    fs::create_directories(dir / "real");
    ASSERT_TRUE(plat::WriteFileAtomic(dir / "real" / "list.asm", std::string_view("old")));
    // A relative target counts from the link's own folder, not from the working directory.
    fs::create_symlink("real/list.asm", dir / "link.asm");
    fs::create_symlink("link.asm", dir / "second.asm");  // a link to a link
    ASSERT_TRUE(plat::WriteFileAtomic(dir / "second.asm", std::string_view("new")));
    EXPECT_TRUE(fs::is_symlink(dir / "second.asm"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.asm"));
    EXPECT_EQ(Read(dir / "real" / "list.asm"), "new");
    // A link to a file not yet there creates it.
    fs::create_symlink("real/later.asm", dir / "dangling.asm");
    ASSERT_TRUE(plat::WriteFileAtomic(dir / "dangling.asm", std::string_view("made")));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.asm"));
    EXPECT_EQ(Read(dir / "real" / "later.asm"), "made");
}

TEST_F(FilesTest, NeighboursOfTheTemporaryFileAreLeftAloneAndNoneIsLeftBehind) {
    const fs::path file = dir / "out.bin";
    // The name the writer used to take for its temporary file, opened with truncation.
    const fs::path neighbour = dir / ("out.bin.tmp" + std::to_string(::getpid()));
    ASSERT_TRUE(plat::WriteFileAtomic(neighbour, std::string_view("keep me")));
    ASSERT_TRUE(plat::WriteFileAtomic(file, std::string_view("data")));
    EXPECT_EQ(Read(neighbour), "keep me");
    EXPECT_EQ(Read(file), "data");
    // In sorted order "out.bin" comes first, being the start of the neighbour's name.
    EXPECT_EQ(Names(), (std::vector<std::string>{"out.bin", neighbour.filename().string()}));
}

TEST_F(FilesTest, WhatIsNotCommittedLeavesTheOldFile) {
    const fs::path file = dir / "kept.txt";
    ASSERT_TRUE(plat::WriteFileAtomic(file, std::string_view("old")));
    {
        // The inner scope destroys the writer without a Commit, so its cleanup has run before the
        // folder is looked at.
        plat::CAtomicFile partial;
        ASSERT_TRUE(partial.Open(file));
        EXPECT_TRUE(partial.Write(std::string_view("half")));
    }
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"kept.txt"});

    // After a failed Open the object can still be called: Write and Commit just return false.
    plat::CAtomicFile none;
    EXPECT_FALSE(none.Open(dir / "no" / "such" / "folder.txt"));
    EXPECT_FALSE(none.Write(std::string_view("x")));
    EXPECT_FALSE(none.Commit());
    EXPECT_FALSE(plat::WriteFileAtomic(dir / "no" / "file.txt", std::string_view("x")));
    EXPECT_FALSE(plat::WriteFileAtomic(dir, std::string_view("x")));  // a folder is no file
    EXPECT_TRUE(fs::is_directory(dir));
}

TEST_F(FilesTest, ADeviceIsWrittenWhereItIs) {
    if (!fs::exists("/dev/full") || !fs::exists("/dev/null")) GTEST_SKIP() << "no /dev/full here";
    // /dev/full refuses every write with ENOSPC, so success here would mean the bytes went to some
    // other file instead of the device.
    EXPECT_FALSE(plat::WriteFileAtomic(fs::path("/dev/full"), std::string_view("x")));
    EXPECT_TRUE(plat::WriteFileAtomic(fs::path("/dev/null"), std::string_view("x")));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(FilesTest, OnlyRegularFilesAreReadAsFiles) {
    ASSERT_TRUE(plat::WriteFileAtomic(dir / "plain", std::string_view("x")));
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(plat::NotARegularFile(dir / "plain"), nullptr);
    // A missing name gives nullptr as well, so nullptr alone doesn't say that the file exists.
    EXPECT_EQ(plat::NotARegularFile(dir / "missing"), nullptr);
    EXPECT_STREQ(plat::NotARegularFile(dir), "Is a directory");
    EXPECT_STREQ(plat::NotARegularFile(dir / "pipe"), "Not a regular file");
    EXPECT_STREQ(plat::NotARegularFile("/dev/zero"), "Not a regular file");
}

// Whether writing one name would replace the file of the other.
TEST_F(FilesTest, SameFileGoesByWhatTheNamesStandFor) {
    ASSERT_TRUE(plat::WriteFileAtomic(dir / "a", std::string_view("a")));
    // Same contents as "a" on purpose: equal bytes don't make two names the same file.
    ASSERT_TRUE(plat::WriteFileAtomic(dir / "b", std::string_view("a")));
    fs::create_directories(dir / "sub");
    fs::create_symlink("a", dir / "link");
    fs::create_hard_link(dir / "a", dir / "hard");
    fs::create_symlink("new", dir / "dangling");
    struct Case {
        fs::path first, second;
        bool same;
    };
    // "new" is never created, so its rows compare where a write would land: "dangling" points to
    // it and counts as the same, "other" does not.
    const Case cases[] = {
        {dir / "a", dir / "a", true},
        {dir / "a", dir / "sub/../a", true},
        {dir / "a", dir / "link", true},
        {dir / "a", dir / "hard", true},
        {dir / "a", dir / "b", false},
        {dir / "new", dir / "./new", true},
        {dir / "new", dir / "dangling", true},
        {dir / "new", dir / "other", false},
        {dir / "a", dir / "new", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.string() + " / " + c.second.string());
        EXPECT_EQ(plat::SameFile(c.first, c.second), c.same);
        // The answer must not depend on the order of the names.
        EXPECT_EQ(plat::SameFile(c.second, c.first), c.same);
    }
}

}  // namespace

namespace {

TEST(UserMayWrite, RootHonoursAModeThatGrantsWritingToNobody) {
    struct Case {
        unsigned mode;
        bool root;
    } const writable[] = {{0644, true}, {0200, true}, {0020, true}, {0002, true}, {0666, true}};
    for (const Case& c : writable) EXPECT_TRUE(plat::UserMayWrite("/nowhere", S_IFREG | c.mode, c.root)) << c.mode;
    // For root, one write bit of any class is enough: 0020 & 0222 is not zero, while 0555 & 0222
    // is.
    for (unsigned mode : {0444u, 0400u, 0555u, 0004u, 0000u})
        EXPECT_FALSE(plat::UserMayWrite("/nowhere", S_IFREG | mode, true)) << mode;
}

TEST_F(FilesTest, AFileTheUserMayNotWriteIsRefusedAndKept) {
    // A file marked read-only in a folder the user may write: renaming over it would need
    // only the folder's permission; the writer refuses it, for root too.
    const fs::path locked = dir / "locked.txt";
    ASSERT_TRUE(plat::WriteFileAtomic(locked, std::string_view("old")));
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0444), 0);
    ASSERT_EQ(::symlink("locked.txt", (dir / "link").c_str()), 0);
    // The link is refused for its target's mode. The FIFO has no reader, so an opening for writing
    // that got past the permission check would block or fail with ENXIO, not EACCES.
    for (const char* name : {"locked.txt", "pipe", "link"}) {
        SCOPED_TRACE(name);
        plat::CAtomicFile file;
        EXPECT_FALSE(file.Open(dir / name));
        EXPECT_EQ(file.Error(), EACCES);
        EXPECT_FALSE(file.Write(std::string_view("new")));
        EXPECT_FALSE(file.Commit());
        EXPECT_FALSE(plat::WriteFileAtomic(dir / name, std::string_view("new")));
    }
    EXPECT_EQ(Read(locked), "old");
    EXPECT_EQ(Mode(locked), 0444u);
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"link", "locked.txt", "pipe"}));
    // Writable again, it is replaced as any other, through its link too.
    ASSERT_EQ(::chmod(locked.c_str(), 0644), 0);
    EXPECT_TRUE(plat::WriteFileAtomic(dir / "link", std::string_view("new")));
    EXPECT_EQ(Read(locked), "new");
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    // Without root the kernel's own answer decides.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
        // 0100444 is S_IFREG | 0444 written out. Root is left out because the kernel lets it write
        // whatever the mode says.
        EXPECT_FALSE(plat::UserMayWrite(locked, 0100444, false));
    }
}

}  // namespace
