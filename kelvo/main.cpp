#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/engine/Globals.h"
#include "kelvo/ui/KelvoApplication.h"
#include "kelvo/ui/MainFrame.h"
#include "kelvo/windows/common/InformationWindows.h"

#include <QApplication>

#include <filesystem>

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    QApplication::setApplicationName("Kelvo");
    // The command line is parsed by Qt and not acted on.
    kelvo::CKelvoApplication kelvo(qt, theApp);
    kelvo.m_registerWindows = kelvo::RegisterInformationWindows;
    if (!kelvo.InitInstance(std::filesystem::current_path())) return 1;
    kelvo.Frame().show();
    return qt.exec();
}
