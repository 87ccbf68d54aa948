/*
 * Passes a message to HttpDownLoadMgr's PrintLog, with the caller's source name and line number
 * turned into strings.
 */
#include "MicLog.h"

#include "HttpDownLoadMgr.h"

namespace micline::detail {

void micLog(const char* source, int line, const QString& file, const QString& message)
{
    HttpDownLoadMgr::instance()->PrintLog(message, QString::fromLatin1(source),
                                          QString::number(line), QStringLiteral("./log"), file);
}

} // namespace micline::detail
