// Lumo: the desktop client. Started without arguments in its "bin" folder;
// reads "webapi.ini" and "update.ini" beside itself.

#include "InterruptedUpdate.h"
#include "LumoApp.h"
#include "OpaqueWithoutCompositor.h"
#include "ProgramLogs.h"
#include "QtTranslations.h"
#include "StaleMapFilter.h"
#include "UiFonts.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // An update cut off last time is finished or taken back before anything
    // of the installed files is used.
    lumo::finishInterruptedUpdate(argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumo"));
    lumo::routeTracesToLogs();
    // Qt's own buttons and dialogs speak Chinese, as the program does.
    QtTranslations::install(app);
    // The designed font names (微软雅黑, 宋体) map to an installed font that
    // covers Chinese.
    UiFonts::install();
    // Frameless windows stay readable on a display without a compositing
    // manager.
    OpaqueWithoutCompositor::install();
    // A modal box answered before the X server reports its map (a quick
    // click on a busy display) is not given the keyboard unmapped.
    WindowActivation::StaleMapFilter staleMaps;
    int exitCode = 1;
    {
        lumo::LumoApp lumo;
        if (lumo.startUp()) {
            exitCode = app.exec();
        }
    }
    return exitCode;
}
