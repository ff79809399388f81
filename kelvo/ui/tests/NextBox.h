#pragma once
// The next message box, read as it shows and answered by a click on its first button, as
// the user does.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>

struct ShownBox {
    QString title, text;
    int width = 0;
    bool hasIcon = false;  // a picture beside the text
    bool answered = false;
};

inline void AnswerNextBox(ShownBox& shown) {
    QTimer::singleShot(0, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            AnswerNextBox(shown);
            return;
        }
        shown.title = box->windowTitle();
        shown.text = box->text();
        shown.width = box->width();
        shown.hasIcon = !box->iconPixmap().isNull();
        shown.answered = true;
        QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
    });
}
