#pragma once

// One line in a topic log file under "./log" through the program-wide log
// (time, source and line, message). Never pass a password or a token.

#include "LogBatch.h"

#include <QString>

#include <utility>

namespace detail {

void writeTopicLog(const QString& fileName, const QString& message, const char* source,
                   int line);

// The base name of a __FILE__ literal, made once per file and thread.
const QString& topicLogSource(const char* source);

// Topic-log lines of one handler run that logs a line per item (a user, an
// entry), each written at once; a message's values go in by one pass. The
// files receive exactly the lines KORA_TOPIC_LOG would have written.
class TopicLogBatch
{
public:
    explicit TopicLogBatch(const char* source)
        : m_batch(QStringLiteral("./log"), topicLogSource(source))
    {
    }

    template <typename... Values>
    void add(const QString& fileName, int line, const QString& pattern, Values&&... values)
    {
        m_batch.addValues(fileName, line, pattern, std::forward<Values>(values)...);
    }

private:
    commonutil::LogBatch m_batch;
};

} // namespace detail

#define KORA_TOPIC_LOG(fileName, message) \
    ::detail::writeTopicLog((fileName), (message), __FILE__, __LINE__)

// A topic-log batch for this source file.
#define KORA_TOPIC_LOG_BATCH(name) ::detail::TopicLogBatch name(__FILE__)

// Adds a line to a batch: `pattern` with "%1".. replaced by the values, in
// one pass.
#define KORA_TOPIC_LOG_ADD(batch, fileName, pattern, ...) \
    (batch).add((fileName), __LINE__, (pattern), __VA_ARGS__)
