/*
 * Takes the line-count dialog through one refused and one accepted entry; the scripted prompt
 * records the message, so accept() returns without a user to answer it.
 */
#include "QtApp.h"
#include "kelvo/ui/LinesDlg.h"
#include "platform/UserPrompt.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

TEST(LinesDlgTest, TakesSignedIntegersAndStaysOpenOnOtherText) {
    TestApp();
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    kelvo::CLinesDlg dlg(nullptr, 10);
    EXPECT_EQ(dlg.windowTitle(), "Enter number of lines");
    EXPECT_EQ(dlg.Field()->text(), "10");
    dlg.show();
    dlg.Field()->setText("12x");
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(prompt.asked.size(), 1u);
    // The refused "12x" leaves the starting value of 10 in place.
    EXPECT_EQ(dlg.Lines(), 10);
    dlg.Field()->setText(" -3 ");  // a number outside the bounds is the caller's to refuse
    dlg.accept();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.Lines(), -3);
}

}  // namespace
