#pragma once
// The Disassembly window's model and its commands on a console that runs the hook (a
// simulation of its own, reached over the internal contact mode), the remote system selected
// beside the simulation and the model reading the console; what the commands ask the user is
// scripted.
#include "kelvo/engine/tests/HookConsole.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/windows/disassembly/AssmCommandsModel.h"
#include "kelvo/windows/disassembly/AssmModel.h"
#include "kelvo/windows/tests/WindowTestApp.h"
#include "platform/UserPrompt.h"

#include <gtest/gtest.h>

class AssmOnHookConsole : public ::testing::Test {
protected:
    AssmOnHookConsole() : model(*w.app, w.S()), commands(*w.app, model), guard(prompt) {}
    void SetUp() override {
        console.AddRam();
        StartHookConsole(console, remote);
        ASSERT_EQ(remote.ReadMonitorState(1), 1);
        w.app->SetRemote(&remote);
        w.app->m_system = 3;
        model.m_target = 1;
    }
    void TearDown() override { w.app->SetRemote(nullptr); }

    TestMachine console;
    CRemoteSystem remote;
    WindowTestApp w;
    CAssmModel model;
    CAssmCommands commands;
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard;
};
