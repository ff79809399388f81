/*
 * Shows the port test sheet as one modal dialog; the program ends when exec() returns.
 */
#include <QApplication>

#include "kelvo/resources/ScreenFit.h"
#include "portutils/quorin/QuorinSheet.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    const auto onScreen = kelvo::KeepWindowsOnScreen();
    quorin::CPortTestApp app;
    quorin::CQuorinSheet sheet(app);
    sheet.exec();
    return 0;
}
