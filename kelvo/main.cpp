#include "kelvo/devicepages/DevicePages.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/engine/Globals.h"
#include "kelvo/engine/RemoteBreakpoints.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/ui/KelvoApplication.h"
#include "kelvo/ui/LinkIdle.h"
#include "kelvo/ui/MainFrame.h"
#include "kelvo/windows/common/InformationWindows.h"

#include <QApplication>

#include <filesystem>

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    QApplication::setApplicationName("Kelvo");
    // The command line is parsed by Qt and not acted on.
    kelvo::CQtLinkIdle linkIdle;
    theRemote.m_link.SetIdle(&linkIdle);
    int result = 0;
    {
        kelvo::CKelvoApplication kelvo(qt, theApp);
        kelvo.m_registerWindows = kelvo::RegisterInformationWindows;
        kelvo.m_registerDevicePages = kelvo::RegisterDevicePages;
        if (!kelvo.InitInstance(std::filesystem::current_path())) return 1;
        kelvo.Frame().show();
        result = qt.exec();
    }
    theRemote.m_link.SetIdle(nullptr);
    // After the windows, which may still show the breakpoints while they close.
    ReleaseRemoteBreakpoints(theRemote);
    return result;
}
