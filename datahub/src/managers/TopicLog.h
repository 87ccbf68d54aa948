#pragma once

// One line in a topic log file under "./log" through the program-wide log
// (time, source and line, message). Never pass a password or a token.

#include <QString>

namespace detail {

void writeTopicLog(const QString& fileName, const QString& message, const char* source,
                   int line);

} // namespace detail

#define KORA_TOPIC_LOG(fileName, message) \
    ::detail::writeTopicLog((fileName), (message), __FILE__, __LINE__)
