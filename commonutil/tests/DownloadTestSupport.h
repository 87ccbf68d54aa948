#pragma once

// Shared pieces of the download tests: a folder, a loopback server, a
// manager of the test's own, and a progress receiver that records its calls.

#include "HttpDownLoadMgr.h"

#include "testsupport/TempDir.h"
#include "testsupport/qt/HttpTestServer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QSettings>
#include <QStringList>

#include <gtest/gtest.h>

namespace downloadtest {

inline QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes) {
        byte = static_cast<char>(generator.bounded(256));
    }
    return bytes;
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Records the calls of a download's progress receiver as short texts:
// "show", "range:N", "value:N", "hide".
class RecordingProgress : public DownLoadProgressInterface
{
public:
    void setDownloadRange(int total) override { add(QStringLiteral("range:%1").arg(total)); }
    void setDownloadValue(int received) override { add(QStringLiteral("value:%1").arg(received)); }
    void showProgress() override { add(QStringLiteral("show")); }
    void hideProgress() override { add(QStringLiteral("hide")); }

    QStringList calls() const
    {
        QMutexLocker locker(&m_mutex);
        return m_calls;
    }

private:
    void add(const QString& call)
    {
        QMutexLocker locker(&m_mutex);
        m_calls.append(call);
    }

    mutable QMutex m_mutex;
    QStringList m_calls;
};

class DownloadFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.start());
        m_manager.setTransferTimeout(10000);
    }

    QString folder() const { return QString::fromStdString(m_dir.str()) + QStringLiteral("/files"); }
    QString target(const QString& name) const { return folder() + QStringLiteral("/") + name; }
    QString url(const QString& path) const { return m_server.url(path).toString(); }

    int download(const QString& path, DownLoadProgressInterface* progress = nullptr)
    {
        return m_manager.AddHttpDownTask(url(path), folder(), progress);
    }

    // The names in the download folder, sorted.
    QStringList folderEntries() const
    {
        return QDir(folder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot |
                                            QDir::Hidden,
                                        QDir::Name);
    }

    // The Range header of every GET of a path, in order ("" when none). The
    // network layer may send a GET again on its own after a broken
    // connection, so tests judge the kind of GETs, not their number.
    QList<QByteArray> rangesOfGets(const QByteArray& path) const
    {
        QList<QByteArray> ranges;
        for (const auto& request : m_server.requests(path)) {
            if (request.method == "GET") {
                ranges.append(request.header("Range"));
            }
        }
        return ranges;
    }

    // "size" and "stamp" of a state file, or -1 when the key is missing.
    static QPair<qint64, qint64> stateOf(const QString& cfgPath)
    {
        const QSettings state(cfgPath, QSettings::IniFormat);
        return {state.value(QStringLiteral("cfg/size"), -1).toLongLong(),
                state.value(QStringLiteral("cfg/stamp"), -1).toLongLong()};
    }

    static QDateTime fixedTime(int secondsLater = 0)
    {
        return QDateTime(QDate(2015, 8, 19), QTime(10, 4, 31), Qt::UTC).addSecs(secondsLater);
    }

    testsupport::TempDir m_dir;
    testsupport::HttpTestServer m_server;
    HttpDownLoadMgr m_manager;
};

} // namespace downloadtest
