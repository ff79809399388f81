// The message boxes of core code's questions: wide enough for the window manager's title
// bar to show their whole title, however short their text, and no wider than their text
// makes them when that is wider.
#include "NextBox.h"
#include "QtApp.h"
#include "kelvo/resources/TitleFit.h"
#include "kelvo/ui/QtPrompt.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

// The width of a box of that text and title as Qt makes it, without room for the title.
int PlainWidth(const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok);
    box.show();
    const int width = box.width();
    box.hide();
    return width;
}

TEST(QtPrompt, ABoxIsWideEnoughForItsTitle) {
    TestApp();
    struct Case {
        const char* text;
        const char* caption;  // empty: the program's name
        const char* title;
    } cases[] = {
        {"It worked!", "", "Kelvo"},
        {"Done", "Kelvo", "Kelvo"},
        {"OK", "Remote system not answering", "Remote system not answering"},
    };
    kelvo::CQtPrompt prompt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ShownBox shown;
        AnswerNextBox(shown);
        prompt.Tell(c.text, c.caption);
        ASSERT_TRUE(shown.answered);
        EXPECT_EQ(shown.title, c.title);
        EXPECT_GE(shown.width, kelvo::TitleBarWidth(shown.title));
        // Beside the title the bar holds the window's icon and three buttons.
        QFont bold = QApplication::font("QMdiSubWindowTitleBar");
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        EXPECT_GE(shown.width, metrics.horizontalAdvance(shown.title) + 4 * metrics.height());
        EXPECT_GT(shown.width, PlainWidth(c.text, shown.title)) << "a short text made the box wide enough already";
    }
}

TEST(QtPrompt, ALongTextKeepsTheWidthItGivesTheBox) {
    TestApp();
    const QString text = "Stopped by user\n345117 simulated instructions\n Real time: 1608 msec\n"
                         "Emulated time: 1609.004052 msec and a little more besides";
    kelvo::CQtPrompt prompt;
    ShownBox shown;
    AnswerNextBox(shown);
    prompt.Tell(text.toStdString(), "Kelvo");
    ASSERT_TRUE(shown.answered);
    EXPECT_EQ(shown.width, PlainWidth(text, "Kelvo"));
}

}  // namespace
