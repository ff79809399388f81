#pragma once
// A simulated console with the application object around it, its two logs in the
// machine's own folder, for the window models.
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/tests/TestMachine.h"
#include "platform/Files.h"

#include <memory>
#include <string>

struct WindowTestApp {
    TestMachine m;
    std::unique_ptr<CDebuggerApp> app;

    WindowTestApp() {
        app = std::make_unique<CDebuggerApp>(m.S());
        app->InitInstance(m.folder.Path());
    }
    CSimulator& S() { return m.S(); }
    // The patch log as it stands on disk.
    std::string PatchLog() {
        app->m_patchLog.Flush();
        std::vector<std::uint8_t> bytes;
        plat::ReadWholeFile(m.folder.Path() / "Patch.txt", bytes);
        return std::string(bytes.begin(), bytes.end());
    }
};
