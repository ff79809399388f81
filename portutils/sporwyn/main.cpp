/*
 * Builds the application object, which widgets need, then runs the dialog modally until it closes.
 */
#include <QApplication>

#include "kelvo/resources/ScreenFit.h"
#include "portutils/sporwyn/TransferDlg.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    const auto onScreen = kelvo::KeepWindowsOnScreen();
    sporwyn::CTransferDlg dlg;
    dlg.exec();
    return 0;
}
