#pragma once
// A form's fields filled as a user fills them: a combo box's item chosen by a click on the box
// and one on the item in its popup, a field's text typed over after a click into it.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

// A click on the combo box, then on the item with that text in its popup; the item must be
// there and end up chosen.
inline void ChooseInCombo(QComboBox* box, const QString& text) {
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView* popup = box->view();
    ASSERT_TRUE(popup->isVisible());
    // The popup ignores a release that comes within a double click of its opening.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(box->model()->index(index, 0)).center());
    ASSERT_EQ(box->currentText(), text);
}

// A click into the field, then the text typed over all it held.
inline void TypeInto(QLineEdit* edit, const QString& text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}
