#include "managers/TopicLog.h"

#include "HttpDownLoadMgr.h"

#include <QFileInfo>

namespace detail {

void writeTopicLog(const QString& fileName, const QString& message, const char* source,
                   int line)
{
    HttpDownLoadMgr::instance()->PrintLog(message, QFileInfo(QString::fromUtf8(source)).baseName(),
                                          QString::number(line), QStringLiteral("./log"),
                                          fileName);
}

} // namespace detail
