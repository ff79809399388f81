#pragma once
// A program's About box, opened by a click on its button and read as it shows: it names the
// program and its version beside the program's icon, wide enough for its title.
#include "kelvo/resources/TitleFit.h"
#include "kelvo/ui/tests/NextBox.h"

#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

// owner holds the button of that text; title and text are what the box must show.
inline void ExpectAboutBox(QWidget& owner, const QString& button, const QString& title, const QString& text) {
    QPushButton* about = nullptr;
    for (QPushButton* b : owner.findChildren<QPushButton*>())
        if (b->text() == button) about = b;
    ASSERT_NE(about, nullptr) << button.toStdString();
    ShownBox shown;
    AnswerNextBox(shown);
    QTest::mouseClick(about, Qt::LeftButton);
    ASSERT_TRUE(shown.answered);
    EXPECT_EQ(shown.title, title);
    EXPECT_EQ(shown.text, text);
    EXPECT_TRUE(shown.hasIcon);
    EXPECT_GE(shown.width, kelvo::TitleBarWidth(shown.title));
}
