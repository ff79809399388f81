// The writers that change a file the user already has — a listing appended to an old one,
// a memory image written back to its file — under the conditions that stop a save: a full
// disk, a target the user may not write (as root too, and as an ordinary user), and a
// folder that takes no new file.  Each save either completes or leaves the old file as it
// was, bytes and length, and the user is told.
#include "kelvo/engine/DisassembleToFile.h"
#include "kelvo/engine/Translators.h"
#include "kelvo/engine/tests/MemFileFixture.h"
#include "platform/tests/FileSizeLimit.h"
#include "platform/tests/UnwritableTarget.h"

#include <optional>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using test_targets::Unwritable;

enum class Condition { fullDisk, readOnlyFile, readOnlyPipe, folder, readOnlyFileAsUser, readOnlyFolder };

std::string Read(const fs::path& path) {
    std::vector<std::uint8_t> b;
    plat::ReadWholeFile(path, b);
    return std::string(b.begin(), b.end());
}

// A writer of a file the user has.
class OldFileKeptTest;
struct Writer {
    const char* name;
    void (*write)(OldFileKeptTest&, const fs::path&);
    bool inPlace;  // changes the file where it is, needing nothing of its folder
};

// A condition that stops the save, and what the user is told, followed by the path.
struct Row {
    const char* name;
    Condition condition;
    const char* message;
};

class OldFileKeptTest : public MemFileTest {
public:
    // "Disassemble memory..." with "Append if exists".
    void Append(const fs::path& path) {
        CDisassDlgModel d;
        d.m_path = path.string();
        d.m_append = true;
        d.m_format = dfData;
        d.m_itemsText = "1";
        d.m_fromText = "A000";
        d.m_toText = "A200";
        CDisassembleToFile(app, nullptr).Write(d);
    }
    // A dirty EEPROM image of 8 KB written back as the device closes it.
    static void SaveImage(const fs::path& path) {
        CChip chip;
        chip.Link(CChip::eeprom, "", 8192);
        std::fill(chip.Bytes(), chip.Bytes() + 8192, 0x5A);
        chip.m_fileName = path.string();
        chip.m_dirty = 1;
        chip.Close();
    }

protected:
    void SetUp() override {
        MemFileTest::SetUp();
        // Listed as 256 DATA lines of one word, 13 bytes each.
        m.Put(0xA000, std::vector<std::uint16_t>(0x100, 0x1234));
    }

    // Saves with the writer over an old file, in a folder of its own, under the row's
    // condition, and checks that the old file is as it was and the user was told.
    void Save(const Writer& w, const Row& row);

    static constexpr std::string_view kOld = "old listing\r\n";
    int m_cases = 0;
    CTranslatorContext translators;
    TranslatorsGuard guardTranslators{translators};
};

const Writer kWriters[] = {
    {"Disassemble memory, append", [](OldFileKeptTest& t, const fs::path& p) { t.Append(p); }, true},
    {"memory image save", [](OldFileKeptTest&, const fs::path& p) { OldFileKeptTest::SaveImage(p); }, false},
};

void OldFileKeptTest::Save(const Writer& w, const Row& row) {
    const std::string old(kOld);
    SCOPED_TRACE(std::string(w.name) + ", " + row.name);
    const fs::path folder = m.folder.Path() / ("case" + std::to_string(m_cases++));
    fs::create_directories(folder);
    // Open to everyone whatever the umask: the ordinary user's rows pass through it.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    const fs::path target = folder / "OLD.BIN";
    prompt.asked.clear();
    switch (row.condition) {
    case Condition::fullDisk:
        test_targets::MakeUnwritable(target, Unwritable::file, old);
        fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
        break;
    case Condition::readOnlyFile: test_targets::MakeUnwritable(target, Unwritable::file, old); break;
    case Condition::readOnlyPipe: test_targets::MakeUnwritable(target, Unwritable::pipe); break;
    case Condition::folder: test_targets::MakeUnwritable(target, Unwritable::folder); break;
    case Condition::readOnlyFileAsUser: test_targets::MakeUnwritable(target, Unwritable::file, old); break;
    case Condition::readOnlyFolder:
        // Anyone may write the file; only its folder takes nothing new.
        test_targets::MakeUnwritable(target, Unwritable::file, old);
        fs::permissions(target, fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                    ~fs::perms::others_exec);
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        break;
    }
    {
        std::optional<FileSizeLimit> limit;
        std::optional<test_targets::AsOrdinaryUser> user;
        if (row.condition == Condition::fullDisk) limit.emplace(256);
        if (row.condition == Condition::readOnlyFileAsUser || row.condition == Condition::readOnlyFolder)
            user.emplace();
        w.write(*this, target);
    }
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);

    if (w.inPlace && row.condition == Condition::readOnlyFolder) {
        EXPECT_TRUE(prompt.asked.empty());
        const std::string now = Read(target);
        EXPECT_EQ(now.substr(0, old.size()), old);
        EXPECT_EQ(now.size(), old.size() + 256 * 13);
    } else {
        EXPECT_EQ(Told(), std::vector<std::string>{row.message + target.string()});
        switch (row.condition) {
        case Condition::readOnlyPipe: test_targets::ExpectAsItWas(target, Unwritable::pipe); break;
        case Condition::folder: test_targets::ExpectAsItWas(target, Unwritable::folder); break;
        default:
            EXPECT_EQ(fs::file_size(target), old.size());
            EXPECT_TRUE(Read(target) == old) << "the old bytes changed";
        }
    }
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), "OLD.BIN") << "left behind: " << entry.path();

    // A file that is missing is made by either writer; in a folder that takes no new
    // file it is not, and the user is told.
    if (row.condition == Condition::readOnlyFolder) {
        fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        prompt.asked.clear();
        {
            test_targets::AsOrdinaryUser user;
            w.write(*this, folder / "NEW.BIN");
        }
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        EXPECT_EQ(Told(), std::vector<std::string>{"Cannot open file " + (folder / "NEW.BIN").string()});
        EXPECT_FALSE(fs::exists(folder / "NEW.BIN"));
    }
}

TEST_F(OldFileKeptTest, ASaveThatCannotCompleteLeavesTheOldFileAndSaysSo) {
    const Row rows[] = {
        {"full disk", Condition::fullDisk, "Cannot write file "},
        {"file marked read-only", Condition::readOnlyFile, "Cannot open file "},
        {"pipe marked read-only", Condition::readOnlyPipe, "Cannot open file "},
        {"a folder", Condition::folder, "Cannot open file "},
    };
    for (const Writer& w : kWriters)
        for (const Row& row : rows) Save(w, row);
}

// The same as an ordinary user, whom the kernel asks for the search right of every folder
// on the way.  The fixture's folders give it; a private temporary folder (mode 0700, as
// mktemp -d makes it) keeps the user out of all below it, and there the rows cannot run.
TEST_F(OldFileKeptTest, AsAnOrdinaryUserASaveThatCannotCompleteLeavesTheOldFileAndSaysSo) {
    fs::permissions(m.folder.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
    if (!test_targets::OrdinaryUserReaches(m.folder.Path()))
        GTEST_SKIP() << "an ordinary user cannot reach " << m.folder.Path()
                     << ": a folder above it, the temporary folder perhaps, is closed to others";
    const Row rows[] = {
        {"file marked read-only, ordinary user", Condition::readOnlyFileAsUser, "Cannot open file "},
        {"read-only folder, ordinary user", Condition::readOnlyFolder, "Cannot open file "},
    };
    for (const Writer& w : kWriters)
        for (const Row& row : rows) Save(w, row);
}

}  // namespace

