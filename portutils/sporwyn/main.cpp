#include <QApplication>

#include "portutils/sporwyn/TransferDlg.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    sporwyn::CTransferDlg dlg;
    dlg.exec();
    return 0;
}
