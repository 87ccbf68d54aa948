/*
 * Installs a Qt message handler that writes debug messages to a topic log and passes the others to
 * the handler that was there before.
 */
#include "ProgramLogs.h"

#include "HttpDownLoadMgr.h"
#include "KoraTrace.h"

#include <QtGlobal>

namespace lumo {
namespace {

QtMessageHandler g_previous = nullptr;

void toLogs(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!goesToDebugLog(type)) {
        if (g_previous)
            g_previous(type, context, message);
        return;
    }
    HttpDownLoadMgr::instance()->PrintLog(
        message, QString::fromLatin1(context.category ? context.category : "default"),
        QString::number(context.line), QStringLiteral("./log"), QStringLiteral("Debug.txt"));
}

} // namespace

bool goesToDebugLog(int qtMsgType)
{
    return qtMsgType == QtDebugMsg;
}

void routeTracesToLogs()
{
    KoraSetTraceToLog(true);
    // Keeps the replaced handler. A second call would store toLogs() itself here, and it would
    // then call itself without end.
    g_previous = qInstallMessageHandler(&toLogs);
}

} // namespace lumo
