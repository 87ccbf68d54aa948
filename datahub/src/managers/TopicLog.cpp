#include "managers/TopicLog.h"

#include "HttpDownLoadMgr.h"

#include <QFileInfo>

#include <unordered_map>

namespace detail {

const QString& topicLogSource(const char* source)
{
    // The source is always a __FILE__ literal: its base name is made once
    // per file and thread, not for every line.
    thread_local std::unordered_map<const char*, QString> baseNames;
    auto it = baseNames.find(source);
    if (it == baseNames.end()) {
        it = baseNames.emplace(source, QFileInfo(QString::fromUtf8(source)).baseName()).first;
    }
    return it->second;
}

void writeTopicLog(const QString& fileName, const QString& message, const char* source,
                   int line)
{
    HttpDownLoadMgr::instance()->PrintLog(message, topicLogSource(source), QString::number(line),
                                          QStringLiteral("./log"), fileName);
}

} // namespace detail
