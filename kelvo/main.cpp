#include "kelvo/ui/DocManager.h"
#include "kelvo/ui/MainFrame.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kelvo");
    kelvo::CDocManager docs;
    kelvo::CMainFrame frame(docs);
    frame.show();
    return app.exec();
}
