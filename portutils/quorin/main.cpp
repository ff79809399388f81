#include <QApplication>

#include "portutils/quorin/QuorinSheet.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    quorin::CPortTestApp app;
    quorin::CQuorinSheet sheet(app);
    sheet.exec();
    return 0;
}
