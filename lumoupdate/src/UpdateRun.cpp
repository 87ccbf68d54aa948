#include "UpdateRun.h"

#include "ClientWatch.h"
#include "StagedMove.h"
#include "UpdateLog.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace UpdateRun {

namespace {

QString cleanPath(const QString& argument)
{
    QString path = argument;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(path);
}

} // namespace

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

int run(const Arguments& arguments, const QString& logFile)
{
    const UpdateLog log(logFile);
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

    int code = Updated;
    if (!QFileInfo(arguments.staging).isDir()) {
        log.write(QStringLiteral("没有暂存目录，不替换文件 %1").arg(arguments.staging), __LINE__);
    } else {
        const QString backup = QFileInfo(arguments.bin).absolutePath() + QStringLiteral("/backup");
        StagedMove move(arguments.bin, arguments.staging, backup, log);
        if (!move.run()) {
            code = Restored;
            log.write(QStringLiteral("更新失败，旧文件已恢复"), __LINE__);
        }
    }

    if (QProcess::startDetached(arguments.client, {}, arguments.bin)) {
        log.write(QStringLiteral("已启动客户端 %1").arg(arguments.client), __LINE__);
    } else {
        log.write(QStringLiteral("无法启动客户端 %1").arg(arguments.client), __LINE__);
    }
    return code;
}

} // namespace UpdateRun
