#include "UpdateRun.h"

#include "ClientWatch.h"
#include "StagedList.h"
#include "StagedMove.h"
#include "UpdateLock.h"
#include "UpdateLog.h"
#include "UpdateRecord.h"
#include "WrittenRecord.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <cstdio>

namespace UpdateRun {

namespace {

QString cleanPath(const QString& argument)
{
    QString path = argument;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(path);
}

void writeOutcome(const QString& bin, const char* kind, const QString& version,
                  const UpdateLog& log)
{
    const QString path = outcomeFile(bin);
    QDir().mkpath(QFileInfo(path).absolutePath());
    writtenrecord::recordIfNew(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QByteArray(kind) + ' ' + version.toUtf8() + '\n') < 0 || !file.commit()) {
        log.write(QStringLiteral("无法写更新结果 %1").arg(path), __LINE__);
    }
}

// The folders below bin that the listed files need and that are missing:
// the move makes them.
QStringList missingFolders(const QString& bin, const StagedList& list)
{
    QStringList missing;
    for (const StagedList::File& file : list.files()) {
        for (QString folder = QFileInfo(file.path).path(); folder != QLatin1String(".");
             folder = QFileInfo(folder).path()) {
            if (!missing.contains(folder) && !QFileInfo::exists(bin + QLatin1Char('/') + folder)) {
                missing.append(folder);
            }
        }
    }
    return missing;
}

// Adds to the installation's record what this update wrote: the root files
// the manager placed and its download folder always (they are there
// whatever the move's outcome), the bin files and the folders made for them
// when the move went through.
void recordUpdate(const Arguments& arguments, const StagedList& list, bool moved,
                  const QStringList& madeFolders, const UpdateLog& log)
{
    const QString root = QFileInfo(arguments.bin).absolutePath();
    const QString binName = QFileInfo(arguments.bin).fileName();
    UpdateRecord record;
    record.load(root); // a new record when there is none
    for (const QString& name : list.rootFiles()) {
        record.addFile(name);
    }
    if (!list.cacheFolder().isEmpty()) {
        record.addCache(list.cacheFolder(), list.cacheFolderMade());
    }
    if (moved) {
        for (const StagedList::File& file : list.files()) {
            record.addFile(binName + QLatin1Char('/') + file.path);
        }
        for (const QString& folder : madeFolders) {
            record.addFolder(binName + QLatin1Char('/') + folder);
        }
    }
    if (!record.save(root)) {
        log.write(QStringLiteral("无法写更新记录 %1/%2").arg(root, UpdateRecord::FileName()),
                  __LINE__);
    }
}

// The files of the root that the manager put in place for this update
// before it started this program (this program among them) stay only when
// the update is applied: otherwise each comes back as it was, from the copy
// the manager kept in its holding folder, or goes when it was new. Either
// way the kept copies go.
void settleRootFiles(const QString& root, const StagedList& list, bool applied,
                     const UpdateLog& log)
{
    if (list.cacheFolder().isEmpty()) {
        return;
    }
    const QString holding = list.cacheFolder() + QStringLiteral("/rootfiles");
    for (const QString& name : list.rootFiles()) {
        if (name.isEmpty() || name.contains(QLatin1Char('/')) ||
            name.startsWith(QLatin1Char('.'))) {
            continue;
        }
        const QString kept = holding + QLatin1Char('/') + name + QStringLiteral(".old");
        const QString target = root + QLatin1Char('/') + name;
        if (applied) {
            QFile::remove(kept);
        } else if (QFileInfo::exists(kept)) {
            // One rename: the root holds the old or the new file, never none.
            if (::rename(QFile::encodeName(kept).constData(),
                         QFile::encodeName(target).constData()) == 0) {
                log.write(QStringLiteral("已恢复旧文件 %1").arg(target), __LINE__);
            } else {
                log.write(QStringLiteral("无法恢复旧文件 %1").arg(target), __LINE__);
            }
        } else if (QFile::remove(target)) {
            log.write(QStringLiteral("已删除新文件 %1").arg(target), __LINE__);
        }
    }
    QDir().rmdir(holding);
}

} // namespace

QString outcomeFile(const QString& bin)
{
    return bin + QStringLiteral("/log/update.outcome");
}

bool parse(const QStringList& arguments, Arguments* parsed, QString* error)
{
    if (arguments.size() != 3) {
        *error = QStringLiteral("需要三个参数：bin 目录、暂存目录、客户端程序");
        return false;
    }
    Arguments result{cleanPath(arguments.at(0)), cleanPath(arguments.at(1)),
                     cleanPath(arguments.at(2))};
    for (const QString& path : {result.bin, result.staging, result.client}) {
        if (!QDir::isAbsolutePath(path)) {
            *error = QStringLiteral("参数不是完整路径 %1").arg(path);
            return false;
        }
    }
    if (QFileInfo(result.client).absolutePath() != result.bin) {
        *error = QStringLiteral("客户端程序不在 bin 目录 %1").arg(result.client);
        return false;
    }
    if (QFileInfo(result.staging).absolutePath() != QFileInfo(result.bin).absolutePath() ||
        result.staging == result.bin) {
        *error = QStringLiteral("暂存目录与 bin 目录不在同一目录 %1").arg(result.staging);
        return false;
    }
    *parsed = result;
    return true;
}

QString logFile(const QStringList& arguments)
{
    const QString bin = arguments.isEmpty() ? QDir::currentPath() : cleanPath(arguments.first());
    return bin + QStringLiteral("/log/update.txt");
}

namespace {

// Moves the staged set handed over into place (or finishes or takes back a
// run that was cut off), records what was written and leaves the outcome
// for the client to tell. `resumed`: the client does this at its start for
// an update program that was cut off; an update that goes through is then
// told as finished at that start. `stopAfter`: see StagedMove::stopAfter.
int apply(const Arguments& arguments, const UpdateLog& log, bool resumed, int stopAfter)
{
    int code = Updated;
    const QString listPath = StagedList::PathFor(arguments.staging);
    StagedList list;
    const bool listed = list.Load(listPath);
    const QString backup = QFileInfo(arguments.bin).absolutePath() + QStringLiteral("/backup");
    StagedMove move(arguments.bin, arguments.staging, backup, log);
    move.stopAfter(stopAfter);
    const bool cutOff = move.cutOff();
    // A run that was cut off after it had committed (its journal renamed)
    // is done: only its kept old files are left to remove.
    const bool committed = move.committed();
    if (committed) {
        move.recover();
    }
    bool staged = true;
    if (!QFileInfo(arguments.staging).isDir() && !cutOff) {
        // Nothing was handed over: nothing to apply, nothing to tell.
        staged = false;
        log.write(QStringLiteral("没有暂存目录，不替换文件 %1").arg(arguments.staging), __LINE__);
    } else if (!listed) {
        log.write(QStringLiteral("没有有效的暂存清单，不替换文件 %1").arg(listPath), __LINE__);
        code = move.recover() ? Refused : Restored;
        // An empty staging folder without a list is what a run cut off after
        // it had put every file in place leaves: that update is done. The
        // update program tells nothing more of it; a start of the client
        // that finishes it says so.
        QStringList files;
        if (committed || (code == Refused && (!QFileInfo(arguments.staging).isDir() ||
                                              (move.stagedFiles(&files) && files.isEmpty())))) {
            staged = resumed && cutOff;
            code = Updated;
        }
    } else {
        move.expect(list);
        const QStringList madeFolders = missingFolders(arguments.bin, list);
        bool moved = move.run();
        if (!moved && committed && move.stagedSetMismatched()) {
            // The list of the run that committed: its files are in place.
            moved = true;
            QDir(arguments.staging).removeRecursively();
        }
        settleRootFiles(QFileInfo(arguments.bin).absolutePath(), list, moved, log);
        recordUpdate(arguments, list, moved, madeFolders, log);
        if (moved) {
            log.write(QStringLiteral("已更新到版本 %1").arg(list.version()), __LINE__);
        } else if (move.stagedSetMismatched()) {
            code = Refused;
            log.write(QStringLiteral("暂存文件不完整，未更新，旧版本保持不变"), __LINE__);
        } else {
            code = Restored;
            log.write(QStringLiteral("更新失败，旧文件已恢复"), __LINE__);
        }
    }
    if (staged) {
        // A set that was told is not applied again (a refused one is staged
        // anew by the next update).
        QFile::remove(listPath);
        const char* updated = resumed ? "finished" : "updated";
        writeOutcome(arguments.bin,
                     code == Updated   ? updated
                     : code == Refused ? "refused"
                                       : "restored",
                     list.version(), log);
    }
    return code;
}

} // namespace

int run(const Arguments& arguments, const QString& logFile)
{
    const UpdateLog log(logFile);
    // Held until this program ends: a client started meanwhile leaves the
    // staged set and the journal alone.
    UpdateLock lock(QFileInfo(arguments.bin).absolutePath());
    if (!lock.take(true)) {
        log.write(QStringLiteral("无法锁定安装目录 %1").arg(arguments.bin), __LINE__);
    }
    log.write(QStringLiteral("更新程序启动 %1 %2 %3")
                  .arg(arguments.bin, arguments.staging, arguments.client),
              __LINE__);

    for (QList<qint64> running = ClientWatch::runningCopies(arguments.client); !running.isEmpty();
         running = ClientWatch::runningCopies(arguments.client)) {
        for (const qint64 pid : qAsConst(running)) {
            log.write(QStringLiteral("等待客户端退出 pid %1").arg(pid), __LINE__);
            ClientWatch::waitForExit(pid);
            log.write(QStringLiteral("客户端已退出 pid %1").arg(pid), __LINE__);
        }
    }

    const int code =
        apply(arguments, log, false, qEnvironmentVariableIntValue("KORA_TEST_UPDATE_STOP_AFTER"));

    if (QProcess::startDetached(arguments.client, {}, arguments.bin)) {
        log.write(QStringLiteral("已启动客户端 %1").arg(arguments.client), __LINE__);
    } else {
        log.write(QStringLiteral("无法启动客户端 %1").arg(arguments.client), __LINE__);
    }
    return code;
}

Resumed finishInterrupted(const QString& client)
{
    const QString bin = QFileInfo(client).absolutePath();
    const QString root = QFileInfo(bin).absolutePath();
    const Arguments arguments{bin, root + QStringLiteral("/temp"), client};
    const UpdateLog log(bin + QStringLiteral("/log/update.txt"));
    const StagedMove paths(arguments.bin, arguments.staging, root + QStringLiteral("/backup"), log);
    // Only a handed-over set or a journal is an update's: a staging folder
    // without its list is the manager's unfinished download (or the user's
    // folder of that name).
    StagedList handedOver;
    if (!handedOver.Load(StagedList::PathFor(arguments.staging)) && !paths.cutOff()) {
        return Resumed::Nothing;
    }
    UpdateLock lock(root);
    if (!lock.take(false)) {
        return Resumed::Nothing; // the update program is at work
    }
    // Another copy of the client runs from the files the update replaces
    // (its update program is waiting for it, or was cut off): the last copy
    // to start after it has ended finishes the update.
    if (!ClientWatch::runningCopies(client).isEmpty()) {
        return Resumed::Nothing;
    }
    log.write(QStringLiteral("上次更新没有完成，客户端启动时继续"), __LINE__);
    const int code = apply(arguments, log, true, 0);
    return code == Updated ? Resumed::Finished : Resumed::TakenBack;
}

} // namespace UpdateRun
