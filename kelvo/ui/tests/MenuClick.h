#pragma once
// A menu bar's item chosen as a user chooses it: a click on the menu's title, then one on the
// item (and on each submenu's item on the way to it).
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

#include <initializer_list>

// The menu's item of that text; a text without the shortcut finds the item that shows one
// after a tab. nullptr where there is none.
inline QAction* MenuItem(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text || a->text().section('\t', 0, 0) == text) return a;
    return nullptr;
}

// Opens the menu of that title by a click on the menu bar; it must be there and open (a test
// failure otherwise, and menu stays nullptr).
inline void OpenBarMenu(QMenuBar* bar, const QString& title, QMenu*& menu) {
    menu = nullptr;
    QAction* top = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == title) top = a;
    ASSERT_TRUE(top && top->menu()) << "no menu " << title.toStdString();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    ASSERT_TRUE(top->menu()->isVisible()) << title.toStdString();
    menu = top->menu();
}

// Opens the menu of that title by a click on the menu bar and clicks its item, which must be
// there and enabled (a test failure otherwise, and no click).
inline void ClickMenuItem(QMenuBar* bar, const QString& title, const QString& item) {
    QMenu* menu = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenBarMenu(bar, title, menu));
    for (QAction* a : menu->actions())
        if (a->text() == item) {
            ASSERT_TRUE(a->isEnabled()) << item.toStdString();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            return;
        }
    ADD_FAILURE() << "no item " << item.toStdString() << " in " << title.toStdString();
}

// Opens the menu of that title and clicks each item of the path in turn, the mouse moved onto
// it first as a hand does: an item with a submenu opens it, the last one is chosen. Each item
// must be there and enabled (a test failure otherwise, and no more clicks).
inline void ClickMenuPath(QMenuBar* bar, const QString& title, std::initializer_list<QString> path) {
    QMenu* menu = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenBarMenu(bar, title, menu));
    for (const QString& text : path) {
        QAction* a = MenuItem(menu, text);
        ASSERT_NE(a, nullptr) << "no item " << text.toStdString() << " in " << title.toStdString();
        ASSERT_TRUE(a->isEnabled()) << text.toStdString();
        const QPoint at = menu->actionGeometry(a).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
        if (a->menu()) {
            menu = a->menu();
            QTRY_VERIFY(menu->isVisible());
        }
    }
}
