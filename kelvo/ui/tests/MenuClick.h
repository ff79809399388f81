#pragma once
// A menu bar's item chosen as a user chooses it: a click on the menu's title, then one on the
// item.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

// Opens the menu of that title by a click on the menu bar and clicks its item, which must be
// there and enabled (a test failure otherwise, and no click).
inline void ClickMenuItem(QMenuBar* bar, const QString& title, const QString& item) {
    QAction* top = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == title) top = a;
    ASSERT_TRUE(top && top->menu()) << "no menu " << title.toStdString();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    QMenu* menu = top->menu();
    ASSERT_TRUE(menu->isVisible()) << title.toStdString();
    for (QAction* a : menu->actions())
        if (a->text() == item) {
            ASSERT_TRUE(a->isEnabled()) << item.toStdString();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            return;
        }
    ADD_FAILURE() << "no item " << item.toStdString() << " in " << title.toStdString();
}
