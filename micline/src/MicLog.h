#pragma once

// Topic log lines of the microphone library: one line under "./log" in the
// named file, with the source file's base name and the line of the call.

#include <QString>

namespace micline::detail {

// The source names the lines carry: the queue's list and its cells, and the
// queue's panel.
constexpr const char* kListSource = "maclistwidget";
constexpr const char* kPanelSource = "micorderwidget";

// The log files of the queue.
inline const QString kOrderLog = QStringLiteral("MicOrderListLog.txt");
inline const QString kAddLog = QStringLiteral("AddAUserToMicList.txt");
inline const QString kQueueLog = QStringLiteral("RecvMsg_ControlMicQueue.txt");
inline const QString kMenuLog = QStringLiteral("RecvMsg_NotifyMicControlMenu.txt");
inline const QString kPanelLog = QStringLiteral("MicOrderWidget.txt");

void micLog(const char* source, int line, const QString& file, const QString& message);

} // namespace micline::detail

#define MIC_LOG(source, file, message) micline::detail::micLog(source, __LINE__, file, message)
