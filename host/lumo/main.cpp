// Lumo: the desktop client. Started without arguments in its "bin" folder;
// reads "webapi.ini" and "update.ini" beside itself.

#include "LumoApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumo"));
    int exitCode = 1;
    {
        lumo::LumoApp lumo;
        if (lumo.startUp()) {
            exitCode = app.exec();
        }
    }
    return exitCode;
}
