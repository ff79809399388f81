// Writers of the debugger's files aimed at a target the user may not write (a file marked
// read-only), at a pipe marked so, and at a folder: each refuses with its own message and
// the target stays as it was.  As root the kernel lets anyone write anything; the writers
// honour a mode that grants writing to nobody all the same, so the table runs as root too.
#include "kelvo/engine/DisassembleToFile.h"
#include "kelvo/engine/DumpMemory.h"
#include "kelvo/engine/Translators.h"
#include "kelvo/engine/tests/MemFileFixture.h"

#include <sys/stat.h>

#include <functional>

namespace {

namespace fs = std::filesystem;

class ReadOnlyTargetTest : public MemFileTest {
protected:
    enum class Kind { readOnlyFile, readOnlyPipe, folder };
    fs::path Target(Kind kind, const std::string& name) {
        const fs::path path = m.folder.Path() / name;
        switch (kind) {
        case Kind::readOnlyFile:
            EXPECT_TRUE(plat::WriteFileAtomic(path, std::string_view("old contents")));
            fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            break;
        case Kind::readOnlyPipe: EXPECT_EQ(::mkfifo(path.c_str(), 0444), 0); break;
        case Kind::folder: fs::create_directories(path); break;
        }
        return path;
    }
    static void ExpectAsItWas(Kind kind, const fs::path& path) {
        switch (kind) {
        case Kind::readOnlyFile: {
            std::vector<std::uint8_t> bytes;
            ASSERT_TRUE(plat::ReadWholeFile(path, bytes));
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old contents");
            EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            break;
        }
        case Kind::readOnlyPipe: EXPECT_TRUE(fs::is_fifo(path)); break;
        case Kind::folder: EXPECT_TRUE(fs::is_directory(path)); break;
        }
        // No temporary file is left beside it.
        for (const auto& entry : fs::directory_iterator(path.parent_path()))
            EXPECT_NE(entry.path().filename().string().rfind(".", 0), 0u) << entry.path();
    }
};

TEST_F(ReadOnlyTargetTest, EachWriterRefusesWithItsOwnMessage) {
    CTranslatorContext translators;
    TranslatorsGuard guardTranslators(translators);
    m.Put(0xA000, {0x02E0, 0x8300, 0x0200, 0x1234});
    struct Writer {
        const char* name;
        std::function<void(const fs::path&)> write;
        std::string message;  // followed by the path
    };
    const Writer writers[] = {
        {"workspace", [&](const fs::path& p) { app.SaveWorkspace(p); }, "Can't create file "},
        {"Dump memory",
         [&](const fs::path& p) {
             CDumpDlgModel d;
             d.m_sim = m.sim.get();
             d.m_path = p.string();
             d.SetFormat(fmtBin);
             d.SetMemory(0);
             d.m_addressText = "A000";
             d.m_sizeText = "8";
             CDumpMemory(app, nullptr).Dump(d);
         },
         "Cannot open file "},
        {"Disassemble to file",
         [&](const fs::path& p) {
             CDisassDlgModel d;
             d.m_path = p.string();
             d.m_append = false;
             d.m_fromText = "A000";
             d.m_toText = "A006";
             CDisassembleToFile(app, nullptr).Write(d);
         },
         "Cannot open file "},
    };
    int n = 0;
    for (const Writer& w : writers)
        for (Kind kind : {Kind::readOnlyFile, Kind::readOnlyPipe, Kind::folder}) {
            SCOPED_TRACE(std::string(w.name) + " " + std::to_string(static_cast<int>(kind)));
            const fs::path target = Target(kind, "target" + std::to_string(n++));
            prompt.asked.clear();
            w.write(target);
            EXPECT_EQ(Told(), std::vector<std::string>{w.message + target.string()});
            ExpectAsItWas(kind, target);
        }
}

}  // namespace
