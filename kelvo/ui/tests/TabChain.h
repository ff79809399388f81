#pragma once
// The tab order of a form as a test walks it, and the check that it follows the layout.
#include <QComboBox>
#include <QGroupBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

// The controls in the order Tab visits them, from the first one after the form.
inline std::vector<QWidget*> TabChain(QWidget* form) {
    std::vector<QWidget*> out;
    QWidget* w = form;
    for (int guard = 0; guard < 5000; ++guard) {
        w = w->nextInFocusChain();
        if (w == form) break;
        const bool inner = qobject_cast<QComboBox*>(w->parentWidget()) != nullptr;
        // The chain runs on through the other windows of the frame.
        if (!form->isAncestorOf(w)) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(form) && !w->focusProxy() && !inner) out.push_back(w);
    }
    return out;
}

// Each control of the chain lies on the row of the one before it in the same group box,
// further right, or on a row below.
inline void ExpectReadingOrder(QWidget* form) {
    const std::vector<QWidget*> chain = TabChain(form);
    ASSERT_GT(chain.size(), 2u);
    // The group box a control sits in, or the form: a group's controls come together.
    auto group = [form](QWidget* w) {
        for (QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget())
            if (qobject_cast<QGroupBox*>(p)) return p;
        return form;
    };
    for (std::size_t i = 1; i < chain.size(); ++i) {
        if (group(chain[i - 1]) != group(chain[i])) continue;
        const QRect a(chain[i - 1]->mapTo(form, QPoint()), chain[i - 1]->size());
        const QRect b(chain[i]->mapTo(form, QPoint()), chain[i]->size());
        const bool sameRow = b.center().y() >= a.top() && b.center().y() <= a.bottom();
        EXPECT_TRUE(sameRow ? b.left() > a.left() : b.top() > a.top())
            << i << ": " << chain[i - 1]->metaObject()->className() << " then " << chain[i]->metaObject()->className();
    }
}

