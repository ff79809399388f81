#pragma once
// The application with its simulation, and a real console that is a second simulated
// console running the hook routine: what the pages write there can be read back from
// that console's devices.
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/engine/tests/HookConsole.h"
#include "platform/UserPrompt.h"

#include <memory>

struct LoopRig {
    TestMachine m, console;
    CRemoteSystem remote;
    std::unique_ptr<CDebuggerApp> app;
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};

    void Start() {
        StartHookConsole(console, remote);
        ASSERT_EQ(remote.ReadMonitorState(1), 1);
        app = std::make_unique<CDebuggerApp>(m.S());
        app->InitInstance(m.folder.Path());
        app->SetRemote(&remote);
        app->m_system = 2;
    }
    ~LoopRig() {
        if (app) app->SetRemote(nullptr);
    }
    CSimulator& Console() { return console.S(); }
};
