// Recording the players of the play window and the player report.

#include "AV_ControlCore.h"
#include "AudioAndVideoControl.h"
#include "PlayView.h"
#include "PlayViewDetail.h"
#include "PlayWidget.h"
#include "PlayerApi.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>

namespace {

// The remote players of a row, in row order (the host is never recorded).
QList<PlayWidget*> remotePlayers(QHBoxLayout* row)
{
    // A null row gives an empty list, so callers need no check of their own. The pointers are
    // borrowed; the widgets are not owned by the list.
    QList<PlayWidget*> players;
    for (int i = 0; row && i < row->count(); ++i) {
        QLayoutItem* item = row->itemAt(i);
        // Spacers have no widget and other widget types fail the cast, so both are skipped.
        auto* widget = item ? dynamic_cast<PlayWidget*>(item->widget()) : nullptr;
        if (widget && !widget->IsHost()) {
            players.append(widget);
        }
    }
    return players;
}

} // namespace

void AV_ControlCore::AV_StartRecord()
{
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    if (!engine || !m_pPlayView) {
        return;
    }
    // The path is joined to the time with no separator added, so it must end in one: "D:/rec/"
    // gives "D:/rec/2024-05-01-10-20-30.mp4".
    QByteArray file =
        (m_recordPath +
         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss")) +
         QStringLiteral(".mp4"))
            .toLocal8Bit();
    for (PlayWidget* player : remotePlayers(row())) {
        // A player that is already recording keeps its current file when recording is started
        // again.
        if (!player->IsRecording()) {
            engine->PlayerStartMp4(player->GetHandle(), file.data());
            player->SetRecording(true);
        }
    }
}

void AV_ControlCore::AV_StopRecord()
{
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    if (!engine || !m_pPlayView) {
        return;
    }
    for (PlayWidget* player : remotePlayers(row())) {
        // Stops only flagged players, so the engine gets no stop call for a player that was never
        // started.
        if (player->IsRecording()) {
            engine->PlayerStopMp4(player->GetHandle());
            player->SetRecording(false);
        }
    }
}

void AV_ControlCore::AV_SetRecordPath(QString path)
{
    m_recordPath = path;
}

QString AV_ControlCore::AV_GetRecordPath()
{
    return m_recordPath;
}

bool AV_ControlCore::AV_IsRecording()
{
    if (!AudioAndVideoControl::CreateInstance() || !m_pPlayView) {
        return false;
    }
    // One flagged remote player is enough. The answer comes from the widgets' flags, not from the
    // engine.
    for (PlayWidget* player : remotePlayers(row())) {
        if (player->IsRecording()) {
            return true;
        }
    }
    return false;
}

bool AV_ControlCore::AV_PlayerReport()
{
    const QString folder = playview::detail::applicationFolder() + QStringLiteral("/Report");
    QDir dir(folder);
    // Old reports are removed even when there is no play view. A missing folder lists no files,
    // and subfolders are left alone.
    for (const QString& name : dir.entryList(QDir::Files)) {
        dir.remove(name);
    }
    if (!dir.exists()) {
        QDir().mkpath(folder);
    }
    if (!m_pPlayView) {
        return false;
    }
    for (PlayWidget* player : remotePlayers(row())) {
        quint64 userId = 0;
        player->GetUserId(userId);
        // The engine receives a prefix rather than a full file name: user 42 gives
        // ".../Report/Report_42_".
        QByteArray prefix = (folder + QStringLiteral("/Report_%1_").arg(userId)).toLocal8Bit();
        // The lock is taken here because Lumo_playerReport is called directly, not through the
        // wrapper. Calling a wrapper method that locks engineMutex inside this scope would
        // deadlock, since std::mutex is not recursive.
        std::lock_guard<std::mutex> lock(playview::detail::engineMutex());
        Lumo_playerReport(player->GetHandle(), prefix.data());
    }
    return true;
}
