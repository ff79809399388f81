#include "QtApp.h"

#include <QApplication>
#include <QStandardPaths>

QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "kelvo_gui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // The profile and other settings go to a test location, never the user's own.
        QStandardPaths::setTestModeEnabled(true);
        return new QApplication(argc, argv);
    }();
    return *app;
}
