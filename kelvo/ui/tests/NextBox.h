#pragma once
// The next modal dialog, acted on from inside its own loop as it shows; the next message
// box, read as it shows and answered by a click on its first button, as the user does.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

// Acts on the next visible modal dialog of type D that no helper has acted on yet, looked
// for every 10 ms for three seconds (a test failure then, and the looking stops).
template <class D> void OnNextModal(std::function<void(D&)> act, int tries = 300) {
    QTimer::singleShot(tries == 300 ? 0 : 10, [act = std::move(act), tries]() mutable {
        auto* dlg = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible() || dlg->property("answered").toBool()) {
            if (tries > 0) OnNextModal<D>(std::move(act), tries - 1);
            else ADD_FAILURE() << "no dialog opened";
            return;
        }
        dlg->setProperty("answered", true);
        act(*dlg);
    });
}

struct ShownBox {
    QString title, text;
    int width = 0;
    bool hasIcon = false;  // a picture beside the text
    bool answered = false;
};

inline void AnswerNextBox(ShownBox& shown) {
    OnNextModal<QMessageBox>([&shown](QMessageBox& box) {
        shown.title = box.windowTitle();
        shown.text = box.text();
        shown.width = box.width();
        shown.hasIcon = !box.iconPixmap().isNull();
        shown.answered = true;
        QTest::mouseClick(box.buttons().front(), Qt::LeftButton);
    });
}
