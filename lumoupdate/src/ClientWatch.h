#pragma once

#include <QList>
#include <QString>

// Finding the running copies of the client and waiting for them to end.
namespace ClientWatch {

// The processes whose program file is `program` (compared after resolving
// links), other than this process. A process whose program file was replaced
// while it runs still counts.
QList<qint64> runningCopies(const QString& program);

// Waits until the process has ended (not only been reaped): at once when it
// does not exist. Without a time limit; on kernels without process handles it
// looks again every 100 ms.
void waitForExit(qint64 pid);

} // namespace ClientWatch
