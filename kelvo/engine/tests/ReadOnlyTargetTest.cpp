// Writers of the debugger's files aimed at a target the user may not write (a file marked
// read-only), at a pipe marked so, and at a folder: each refuses with its own message and
// the target stays as it was.  As root the kernel lets anyone write anything; the writers
// honour a mode that grants writing to nobody all the same, so the table runs as root too.
#include "kelvo/engine/DisassembleToFile.h"
#include "kelvo/engine/DumpMemory.h"
#include "kelvo/engine/Translators.h"
#include "kelvo/engine/tests/MemFileFixture.h"
#include "platform/tests/UnwritableTarget.h"

#include <functional>

namespace {

namespace fs = std::filesystem;

class ReadOnlyTargetTest : public MemFileTest {
protected:
    using Kind = test_targets::Unwritable;
    fs::path Target(Kind kind, const std::string& name) {
        const fs::path path = m.folder.Path() / name;
        test_targets::MakeUnwritable(path, kind);
        return path;
    }
    static void ExpectAsItWas(Kind kind, const fs::path& path) {
        test_targets::ExpectAsItWas(path, kind);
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
        for (Kind kind : {Kind::file, Kind::pipe, Kind::folder}) {
            SCOPED_TRACE(std::string(w.name) + " " + std::to_string(static_cast<int>(kind)));
            const fs::path target = Target(kind, "target" + std::to_string(n++));
            prompt.asked.clear();
            w.write(target);
            EXPECT_EQ(Told(), std::vector<std::string>{w.message + target.string()});
            ExpectAsItWas(kind, target);
        }
}

}  // namespace
