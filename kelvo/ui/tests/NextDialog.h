#pragma once
// The next modal dialog of a kind, acted on from inside its own event loop, as a user
// answers it once it shows.
#include <QApplication>
#include <QTimer>
#include <QVariant>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Acts on the next modal dialog of type D that is not acted on yet, once it runs its own
// loop (looked for every 10 ms for three seconds; a test failure if none shows).
template <class D> void OnModal(std::function<void(D&)> act) {
    auto attempt = std::make_shared<std::function<void()>>();
    auto tries = std::make_shared<int>(300);
    *attempt = [act, attempt, tries] {
        auto* dlg = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible() || dlg->property("answered").toBool()) {
            if (--*tries > 0) QTimer::singleShot(10, *attempt);
            else ADD_FAILURE() << "no dialog opened";
            return;
        }
        dlg->setProperty("answered", true);
        // The stored attempt holds itself for the next try; the timer runs a copy, so this
        // lets go of it once the dialog is there.
        *attempt = nullptr;
        act(*dlg);
    };
    QTimer::singleShot(0, *attempt);
}
