#pragma once
// A simulated console with the application object around it, in a folder of the run's
// scratch folder, for the harnesses whose readers work on the machine.  Every question is
// answered from a script (the first button's answer when none is queued).
#include "fuzz/FuzzSupport.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Simulator.h"
#include "platform/UserPrompt.h"

#include <memory>
#include <string>

namespace fuzz {

struct Machine {
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
    std::filesystem::path folder;
    std::unique_ptr<CSimulator> sim;
    std::unique_ptr<CDebuggerApp> app;
    explicit Machine(const std::string& name) {
        folder = Scratch() / name;
        std::filesystem::create_directories(folder);
        sim = std::make_unique<CSimulator>(folder);
        app = std::make_unique<CDebuggerApp>(*sim);
        app->InitInstance(folder);
        app->m_system = 1;  // the simulation selected
        app->m_workingFolder = folder;
    }
    // The questions of one input: none kept from the last, the answers given queued.
    void Answers(std::initializer_list<plat::PromptAnswer> answers) {
        prompt.asked.clear();
        prompt = plat::ScriptedPrompt();
        for (plat::PromptAnswer a : answers) prompt.Queue(a);
    }
};

inline plat::PromptAnswer AnswerOf(std::uint8_t b) {
    static const plat::PromptAnswer kAnswers[] = {plat::PromptAnswer::Yes, plat::PromptAnswer::No,
                                                  plat::PromptAnswer::Cancel, plat::PromptAnswer::Ok};
    return kAnswers[b & 3];
}

}  // namespace fuzz
