// LumoUpdate <bin folder> <staging folder> <client program>
// Started detached by the client's update manager: waits for the client to
// end, moves the staged files into the bin folder all or nothing, and starts
// the client again.

#include "UpdateLog.h"
#include "UpdateRun.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString logFile = UpdateRun::logFile(arguments);
    UpdateRun::Arguments parsed;
    QString error;
    if (!UpdateRun::parse(arguments, &parsed, &error)) {
        UpdateLog(logFile).write(error, __LINE__);
        return UpdateRun::BadArguments;
    }
    return UpdateRun::run(parsed, logFile);
}
