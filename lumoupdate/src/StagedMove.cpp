#include "StagedMove.h"

#include "UpdateLog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <utility>

namespace {

bool renamePath(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) ==
           0;
}

bool makeFolderFor(const QString& path)
{
    return QDir().mkpath(QFileInfo(path).absolutePath());
}

} // namespace

StagedMove::StagedMove(QString bin, QString staging, QString backup, const UpdateLog& log)
    : m_bin(std::move(bin)), m_staging(std::move(staging)), m_backup(std::move(backup)), m_log(log)
{
}

void StagedMove::expect(StagedList list)
{
    m_expected = std::move(list);
}

QString StagedMove::journalPath() const
{
    return m_backup + QStringLiteral("/journal.txt");
}

QString StagedMove::doneJournalPath() const
{
    return m_backup + QStringLiteral("/journal.done");
}

namespace {

// Whether a journal line names a path inside the three folders: a run
// writes only relative paths of staged files there, so a line that climbs
// out or is absolute is not one of ours and must neither move nor remove
// anything.
bool staysInside(const QString& relative)
{
    if (relative.isEmpty() || QDir::isAbsolutePath(relative)) {
        return false;
    }
    const QStringList parts = relative.split(QLatin1Char('/'));
    return std::none_of(parts.begin(), parts.end(), [](const QString& part) {
        return part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..");
    });
}

// The first line of every journal a run writes: a file of that name in the
// backup folder without it is not ours (the folder may be the user's).
const QByteArray kJournalHeader = QByteArrayLiteral("# Lumo move journal 1\n");

bool isOurJournal(const QString& path)
{
    QFile journal(path);
    return journal.open(QIODevice::ReadOnly) &&
           journal.read(kJournalHeader.size()) == kJournalHeader;
}

// The journal's lines that name a file of a run; `found` (optional): whether
// the journal could be read and is ours.
QStringList journalEntries(const QString& path, bool* found = nullptr)
{
    QFile journal(path);
    const bool opened =
        journal.open(QIODevice::ReadOnly) && journal.read(kJournalHeader.size()) == kJournalHeader;
    if (found) {
        *found = opened;
    }
    if (!opened) {
        return {};
    }
    QStringList entries =
        QString::fromUtf8(journal.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const QString& entry) { return !staysInside(entry); }),
                  entries.end());
    return entries;
}

} // namespace

bool StagedMove::cutOff() const
{
    return isOurJournal(journalPath()) || committed();
}

bool StagedMove::committed() const
{
    return isOurJournal(doneJournalPath());
}

void StagedMove::dropKeptFiles(const QStringList& entries) const
{
    for (const QString& relative : entries) {
        QFile::remove(m_backup + QLatin1Char('/') + relative);
    }
    removeOwnBackup(entries);
}

bool StagedMove::stagedFiles(QStringList* files) const
{
    files->clear();
    QDirIterator it(m_staging, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink()) {
            m_log.write(QStringLiteral("暂存目录含链接，放弃更新 %1").arg(path), __LINE__);
            return false;
        }
        const QString relative = path.mid(m_staging.size() + 1);
        // The manager's list of the staged files is not one of them.
        if (info.isFile() && relative != StagedList::FileName()) {
            files->append(relative);
        }
    }
    std::sort(files->begin(), files->end());
    return true;
}

bool StagedMove::moveOne(const QString& relative)
{
    const QString staged = m_staging + QLatin1Char('/') + relative;
    const QString installed = m_bin + QLatin1Char('/') + relative;
    const QString kept = m_backup + QLatin1Char('/') + relative;
    const QFileInfo old(installed);
    if (old.exists() || old.isSymLink()) {
        if (old.isDir()) {
            m_log.write(QStringLiteral("同名目录挡住文件 %1").arg(relative), __LINE__);
            return false;
        }
        if (!makeFolderFor(kept) || !renamePath(installed, kept)) {
            m_log.write(QStringLiteral("无法保留旧文件 %1").arg(relative), __LINE__);
            return false;
        }
    }
    if (!makeFolderFor(installed) || !renamePath(staged, installed)) {
        m_log.write(QStringLiteral("无法放入新文件 %1").arg(relative), __LINE__);
        return false;
    }
    m_log.write(QStringLiteral("已替换 %1").arg(relative), __LINE__);
    return true;
}

void StagedMove::removeOwnBackup(const QStringList& entries) const
{
    // Only the journal and the folders the run made for the kept files go,
    // each once empty, and the backup folder itself once empty: anything
    // else in it is the user's.
    QFile::remove(journalPath());
    QFile::remove(doneJournalPath());
    const QDir backup(m_backup);
    for (const QString& relative : entries) {
        for (QString folder = QFileInfo(relative).path(); folder != QLatin1String(".");
             folder = QFileInfo(folder).path()) {
            if (!backup.rmdir(folder)) {
                break;
            }
        }
    }
    QDir().rmdir(m_backup);
}

bool StagedMove::rollBack()
{
    bool found = false;
    QStringList entries = journalEntries(journalPath(), &found);
    if (!found) {
        return true; // no journal of ours: nothing of a run to put back
    }
    bool complete = true;
    std::reverse(entries.begin(), entries.end());
    for (const QString& relative : qAsConst(entries)) {
        const QString staged = m_staging + QLatin1Char('/') + relative;
        const QString installed = m_bin + QLatin1Char('/') + relative;
        const QString kept = m_backup + QLatin1Char('/') + relative;
        // The new file goes back to the staging folder, unless it never left.
        if (!QFileInfo::exists(staged) && QFileInfo(installed).isFile()) {
            if (!makeFolderFor(staged) || !renamePath(installed, staged)) {
                complete = false;
            }
        }
        if (QFileInfo(kept).isFile() || QFileInfo(kept).isSymLink()) {
            if (!makeFolderFor(installed) || !renamePath(kept, installed)) {
                complete = false;
            }
        }
    }
    if (!complete) {
        // The backup folder and its journal stay for the next attempt.
        m_log.write(QStringLiteral("恢复旧文件未完成，保留 %1").arg(m_backup), __LINE__);
        return false;
    }
    m_log.write(QStringLiteral("已恢复旧文件 %1 个").arg(entries.size()), __LINE__);
    removeOwnBackup(entries);
    return true;
}

bool StagedMove::recover()
{
    if (committed()) {
        // The run was cut off after it had committed: its old files go.
        m_log.write(QStringLiteral("清理上次更新保留的旧文件"), __LINE__);
        dropKeptFiles(journalEntries(doneJournalPath()));
    }
    if (!isOurJournal(journalPath())) {
        // Nothing of a run is kept without a journal: what the folder holds
        // is not ours (the user may keep a folder of that name).
        return true;
    }
    m_log.write(QStringLiteral("上次更新中断，恢复旧文件"), __LINE__);
    return rollBack();
}

bool StagedMove::run()
{
    m_mismatched = false;
    if (!recover()) {
        return false;
    }
    QStringList files;
    if (!stagedFiles(&files)) {
        return false;
    }
    // All or none: a set that is not the version's (a file missing, changed
    // or added since the manager checked it) is not applied at all.
    if (m_expected) {
        const QString difference = m_expected->mismatch(m_staging, files);
        if (!difference.isEmpty()) {
            m_mismatched = true;
            m_log.write(QStringLiteral("暂存文件与版本清单不符，不替换任何文件：%1").arg(difference),
                        __LINE__);
            return false;
        }
    }
    m_log.write(QStringLiteral("待替换文件 %1 个").arg(files.size()), __LINE__);
    // An old file is kept under its own path in the backup folder: a file
    // already there is not ours, and would be replaced or taken away.
    for (const QString& relative : qAsConst(files)) {
        const QFileInfo kept(m_backup + QLatin1Char('/') + relative);
        if (kept.exists() || kept.isSymLink()) {
            m_log.write(QStringLiteral("备份目录中已有同名文件，放弃更新 %1").arg(kept.filePath()),
                        __LINE__);
            return false;
        }
    }
    for (const QString& journal : {journalPath(), doneJournalPath()}) {
        const QFileInfo other(journal);
        if (other.exists() || other.isSymLink()) {
            m_log.write(QStringLiteral("备份目录中已有同名文件，放弃更新 %1").arg(journal),
                        __LINE__);
            return false;
        }
    }
    if (!QDir().mkpath(m_backup)) {
        m_log.write(QStringLiteral("无法创建备份目录 %1").arg(m_backup), __LINE__);
        return false;
    }
    QFile journal(journalPath());
    if (!journal.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        journal.write(kJournalHeader) != kJournalHeader.size()) {
        m_log.write(QStringLiteral("无法写日志 %1").arg(journalPath()), __LINE__);
        return false;
    }
    int stopIn = m_stopAfter;
    for (const QString& relative : qAsConst(files)) {
        // The journal names the file before it moves, and reaches the disk
        // first, so that a cut-off run can always be played back.
        const QByteArray entry = relative.toUtf8() + '\n';
        const bool noted = journal.write(entry) == entry.size() && journal.flush() &&
                           ::fsync(journal.handle()) == 0;
        if (!noted || !moveOne(relative)) {
            journal.close();
            rollBack();
            return false;
        }
        if (--stopIn == 0) {
            ::raise(SIGSTOP);
        }
    }
    journal.close();
    // Every new file is in place: renaming the journal commits the update.
    // Its new name still lists the old files kept, so that a run cut off
    // while they are removed has them removed by the next one.
    if (!renamePath(journalPath(), doneJournalPath())) {
        QFile::remove(journalPath());
    }
    // What stays of the staging folder is no set to apply any more.
    QFile::remove(StagedList::PathFor(m_staging));
    dropKeptFiles(files);
    QDir(m_staging).removeRecursively();
    m_log.write(QStringLiteral("全部文件已替换"), __LINE__);
    return true;
}
