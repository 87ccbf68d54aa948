#include "InterruptedUpdate.h"

#include "UpdateRun.h"

#include <QFile>
#include <QString>

#include <cstdlib>
#include <unistd.h>

namespace lumo {

namespace {

// Set for the fresh start after a finished update: that start does not try
// again (a take-back that could not complete would otherwise loop).
constexpr char kResumedMark[] = "LUMO_UPDATE_RESUMED";

} // namespace

void finishInterruptedUpdate(char** argv)
{
    if (std::getenv(kResumedMark)) {
        ::unsetenv(kResumedMark); // not for the programs this one starts
        return;
    }
    // This program's file, before the update may replace it.
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (program.isEmpty() || program.endsWith(QLatin1String(" (deleted)"))) {
        return;
    }
    if (UpdateRun::finishInterrupted(program) == UpdateRun::Resumed::Nothing) {
        return;
    }
    // The libraries this process loaded may be the replaced ones: the
    // program starts again from the files now in place.
    ::setenv(kResumedMark, "1", 1);
    const QByteArray path = QFile::encodeName(program);
    ::execv(path.constData(), argv);
    ::unsetenv(kResumedMark); // exec failed: this process goes on
}

} // namespace lumo
