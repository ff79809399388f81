#pragma once
// A window's model on the remote console, whose link records every byte sent and answers
// from the test's script: the model reads the console (target 1), the application has the
// remote system until the test ends.
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/tests/RecordingLink.h"
#include "kelvo/windows/tests/WindowTestApp.h"

#include <gtest/gtest.h>

// Model is a window model made from the application and its simulation.
template <class Model>
class ModelOnRecordingLink : public ::testing::Test {
protected:
    ModelOnRecordingLink() : model(*w.app, w.S()) {
        remote.SetLink(&link);
        w.app->SetRemote(&remote);
        model.m_target = 1;
    }
    ~ModelOnRecordingLink() override { w.app->SetRemote(nullptr); }

    WindowTestApp w;
    CRecordingLink link;
    CRemoteSystem remote;
    Model model;
};
