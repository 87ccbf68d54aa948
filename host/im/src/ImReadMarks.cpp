#include "ImReadMarks.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {

QString groupKey(qint64 userId, qint64 groupId)
{
    return QStringLiteral("groups/%1-%2").arg(userId).arg(groupId);
}

} // namespace

ImReadMarks::ImReadMarks()
    : ImReadMarks(QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                      .filePath(QStringLiteral("imread.ini")))
{
}

ImReadMarks::ImReadMarks(QString file) : m_file(std::move(file)) {}

qint64 ImReadMarks::groupMark(qint64 userId, qint64 groupId) const
{
    const QSettings settings(m_file, QSettings::IniFormat);
    return settings.value(groupKey(userId, groupId), 0).toLongLong();
}

void ImReadMarks::markGroup(qint64 userId, qint64 groupId, qint64 stamp)
{
    if (userId == 0 || groupId == 0 || stamp <= groupMark(userId, groupId)) {
        return;
    }
    QSettings settings(m_file, QSettings::IniFormat);
    settings.setValue(groupKey(userId, groupId), stamp);
}
