// The prompt that core code reaches when the program has none installed, as at exit: the
// devices write their images back when the simulation goes, after the program's windows
// and its own prompt, and a file that cannot be written is still reported.
#include "platform/UserPrompt.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Built before the prompt's own statics (this file is linked ahead of the library), so
// destroyed after them, as the simulation of the program is.
struct ReportsAtExit {
    bool armed = false;
    ~ReportsAtExit() {
        if (armed) plat::Prompt().Tell("Cannot write file ConsoleEeprom.bin", {}, plat::PromptIcon::Error);
    }
} g_reportsAtExit;

TEST(UserPromptDeathTest, AMessageAtExitReachesStandardError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            g_reportsAtExit.armed = true;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "Cannot write file ConsoleEeprom.bin");
}

TEST(UserPrompt, TheInstalledPromptIsAskedAndTheDefaultComesBack) {
    plat::UserPrompt* const before = &plat::Prompt();
    plat::ScriptedPrompt scripted;
    scripted.Queue(plat::PromptAnswer::No);
    {
        plat::PromptGuard guard(scripted);
        EXPECT_EQ(plat::Prompt().Ask("Save?", "Kelvo", plat::PromptButtons::YesNo, plat::PromptIcon::Question),
                  plat::PromptAnswer::No);
    }
    ASSERT_EQ(scripted.asked.size(), 1u);
    EXPECT_EQ(scripted.asked[0].text, "Save?");
    EXPECT_EQ(&plat::Prompt(), before);
}

}  // namespace
