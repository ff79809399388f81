#include "QtApp.h"

#include <QApplication>

QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "kelvo_gui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}
