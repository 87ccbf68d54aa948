// The players of the play window: creating, registering and starting one
// user's player, taking one or all down, and the small operations around them.

#include "AV_ControlCore.h"
#include "AudioAndVideoControl.h"
#include "CoreLog.h"
#include "PlayView.h"
#include "PlayWidget.h"
#include "ShowDataManager.h"

#include <QHBoxLayout>
#include <QMutexLocker>

#include <memory>

using namespace playview::detail;

namespace playview::detail {

// Creates one user's player, registers it with the engine wrapper, starts it and puts its widget
// into the play window's row, and later takes one user or all remote players down again. The row
// is the only list of players: every search, volume change and take-down walks its widgets and
// uses the user id, handle and host mark kept there. The host sits in the same row, so the loops
// test IsHost() where only remote players are meant. Apart from AV_SetPlayVolume, which queues
// itself, the methods that work on the row expect to be called on the GUI thread.
PlayWidget* widgetAt(QHBoxLayout* row, int index)
{
    QLayoutItem* item = row->itemAt(index);
    return item ? dynamic_cast<PlayWidget*>(item->widget()) : nullptr;
}

} // namespace playview::detail

namespace {

const QString kUp = QStringLiteral("AV_ControlCore::AV_SetPlayerUp():");
const QString kDown = QStringLiteral("AV_ControlCore::AV_SetAllPlayerDown():");

QString handleText(void* handle)
{
    return QString::asprintf("%p", handle);
}

// The lock is held until the flag has been read and is released on return, when the bool has
// already been copied.
bool linkMicMode(ShowDataManager* data)
{
    QMutexLocker lock(&data->m_micUserMutex);
    return data->GetMacStateInfo().m_bLinkMicMode;
}

// One step of a player's take-down with its log line.
void downStep(bool ok, const char* step, quint64 userId, int line)
{
    // The engine call is made while this function's arguments are evaluated, so ok is its result.
    // A failure is only logged, and the caller goes on to the next step, so one failed stop does
    // not prevent the destroy. The line number is the caller's, which tells the steps apart in the
    // log.
    coreLog(kReconnectLog,
            ok ? kDown + QStringLiteral("%1 Succeed!UID=%2").arg(QLatin1String(step)).arg(userId)
               : kDown + QStringLiteral("%1 Failed!").arg(QLatin1String(step)),
            line);
}

} // namespace

// Takes ownership: the widget is deleted at once, even when there is no row any more, and the
// caller's pointer is dead afterwards. The layout's count drops immediately, which the loops that
// remove widgets have to allow for. Because the delete is immediate, it must not be reached from
// one of the widget's own event handlers.
void AV_ControlCore::removeFromRow(PlayWidget* widget)
{
    if (QHBoxLayout* layout = row()) {
        layout->removeWidget(widget);
    }
    widget->close();
    delete widget;
}

bool AV_ControlCore::IsPlayerExist(quint64 userId)
{
    QHBoxLayout* layout = row();
    if (!layout) {
        return false;
    }
    for (int i = 0; i < layout->count(); ++i) {
        PlayWidget* widget = widgetAt(layout, i);
        quint64 id = 0;
        // A host with the same id does not count, so a user's own camera does not block a remote
        // player with that id.
        if (widget && !widget->IsHost() && widget->GetUserId(id) && id == userId) {
            return true;
        }
    }
    return false;
}

// Brings up one user's player and records the outcome in m_bPlayerUpFlag, which is cleared first
// so that every early return leaves it false. A user who already has a player also gets false, so
// that answer does not prove that no player of the user is running.
bool AV_ControlCore::AV_SetPlayerUp(quint64 userId)
{
    if (!ShowDataManager::isInstance()) {
        return false;
    }
    ShowDataManager* data = ShowDataManager::instance();
    data->m_bPlayerUpFlag = false;
    if (!m_pPlayView) {
        coreLog(kReconnectLog, kUp + QStringLiteral("m_pPlayView为NULL，返回false!"), __LINE__);
        return false;
    }
    const PlayerUpOutcome outcome = createPlayer(userId, data);
    // A failed start or an exception skips the connect-mic update. The milder Failed outcome still
    // runs it below, because the players already in the row are unaffected.
    if (outcome == PlayerUpOutcome::FailedAtOnce) {
        return false;
    }
    const bool result = outcome == PlayerUpOutcome::Running;
    coreLog(kReconnectLog, kUp + QStringLiteral("AV_SetPlayerUp结束!\n"), __LINE__);
    AV_UpdateConnectMic();
    data->m_bPlayerUpFlag = result;
    return result;
}

// Works in stages: refuse a duplicate, pick the speaker device, create the engine player, register
// it as main player or partner, start it, and hand the widget to the row. The unique_ptr owns the
// widget until the last stage, so each earlier return frees it and the row holds only players that
// were started.
AV_ControlCore::PlayerUpOutcome AV_ControlCore::createPlayer(quint64 userId, ShowDataManager* data)
{
    if (IsPlayerExist(userId)) {
        coreLog(kReconnectLog,
                kUp + QStringLiteral("[%1]的视频已经创建，不再重复创建。").arg(userId), __LINE__);
        return PlayerUpOutcome::Failed;
    }
    auto widget = std::make_unique<PlayWidget>();
    widget->SetUserId(userId);
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    if (!engine) {
        return PlayerUpOutcome::Failed;
    }
    // The list is fetched by the first player that finds it empty and is kept for later ones. If
    // no device was found, the next creation asks the engine again.
    if (m_speakerDevices.isEmpty()) {
        coreLog(kReconnectLog, kUp + QStringLiteral("获取设置的音频设备名称!"), __LINE__);
        AV_GetAudioSpeakerDeviceList(m_speakerDevices);
    }
    void* handle = nullptr;
    // Without a speaker device the engine is not asked to create a player; handle stays null and
    // the check below answers Failed.
    if (!m_speakerDevices.isEmpty()) {
        QByteArray device = m_speakerDevices.first().toLocal8Bit();
        coreLog(kReconnectLog, kUp + QStringLiteral("已获取到音频设备."), __LINE__);
        int three = 3;
        void* window = widget->EngineWindow();
        try {
            // The engine gets only the low 32 bits of the user id, so 4294967297 would arrive as
            // 1, while the widget keeps the full id that the searches compare. The device name is
            // a local copy that lives only until the end of this block.
            handle = engine->PlayerCreate(static_cast<quint32>(userId), &three, window, window,
                                          device.data());
        } catch (...) {
            coreLog(kReconnectLog, kUp + QStringLiteral("调用Lumo_playerCreate进入catch!"),
                    __LINE__);
            return PlayerUpOutcome::FailedAtOnce;
        }
    }
    if (!handle) {
        coreLog(kReconnectLog, kUp + QStringLiteral("调用Lumo_playerCreate失败!"), __LINE__);
        return PlayerUpOutcome::Failed;
    }

    // Registration with the engine wrapper: the first player of a room is the
    // main player; a later one, or the partner the room panel asked for, is
    // the link-microphone partner.
    void* mainPlayer = engine->GetPlayer();
    // mainPlayer was read before any registration, so it still tells whether an earlier player
    // holds that role. In this branch the new handle can only become the partner, and the main
    // player's switch is turned on by its own handle.
    if (data->m_bConnectMicFlag1) {
        if (mainPlayer) {
            engine->SetPlayer_Conncter(handle);
            engine->PlayerConnecterSetConnectMic(1);
            engine->PlayerSetConnectMic(mainPlayer, 1);
        }
        coreLog(kConnectMicLog,
                kUp + QStringLiteral("观众进入房间，创建连麦者[%1]视频[%2]!")
                          .arg(userId)
                          .arg(handleText(handle)),
                __LINE__);
    } else {
        // If user 10 joins an empty room, mainPlayer is null and the new handle becomes the main
        // player. When user 20 follows, mainPlayer is user 10's handle, so that player's switch is
        // turned on and user 20 is registered as the partner.
        if (mainPlayer) {
            engine->PlayerSetConnectMic(mainPlayer, 1);
            coreLog(kConnectMicLog,
                    kUp + QStringLiteral("观众收到连麦者打开视频通知，设置主播[%1]视频[%2]!")
                              .arg(data->currentAnchorInfo().m_Anchor_id)
                              .arg(handleText(mainPlayer)),
                    __LINE__);
            engine->SetPlayer_Conncter(handle);
            engine->PlayerConnecterSetConnectMic(1);
            coreLog(kConnectMicLog,
                    kUp + QStringLiteral("观众收到连麦者打开视频通知，设置连麦者[%1]视频[%2]!")
                              .arg(userId)
                              .arg(handleText(handle)),
                    __LINE__);
        } else {
            engine->SetPlayer(handle);
            coreLog(kConnectMicLog,
                    kUp + QStringLiteral("观众进入房间，创建主播[%1]视频[%2]!")
                              .arg(userId)
                              .arg(handleText(handle)),
                    __LINE__);
        }
        // These calls carry no handle and come after the registration, which decides whom they
        // reach. They are not the last word: the end step of AV_SetPlayerUp sets every switch
        // again by row count, so two players in the row finish with 1 even when this branch has
        // just set 0. The mutex behind linkMicMode is taken only when m_bConnectMic is false.
        if (data->m_bConnectMic || linkMicMode(data)) {
            engine->PlayerConnecterSetConnectMic(1);
            engine->PlayerSetConnectMic(1);
            engine->HostSetConnectMic(1);
        } else {
            engine->PlayerSetConnectMic(0);
            engine->HostSetConnectMic(0);
        }
        coreLog(kConnectMicLog, kUp + QStringLiteral("创建主播[%1]视频!").arg(userId), __LINE__);
    }
    coreLog(kReconnectLog, kUp + QStringLiteral("调用Lumo_playerCreate成功!"), __LINE__);
    widget->SetHandle(handle);

    // Start; a failing step undoes what was started, in reverse order.
    if (!engine->PlayerStart(handle)) {
        engine->PlayerDestroy(handle);
        coreLog(kReconnectLog, kUp + QStringLiteral("PlayerStart失败!"), __LINE__);
        return PlayerUpOutcome::FailedAtOnce;
    }
    coreLog(kReconnectLog, kUp + QStringLiteral("调用PlayerStart完毕.%1").arg(1), __LINE__);
    if (!engine->PlayerStartAudio(handle)) {
        engine->PlayerStop(handle);
        engine->PlayerDestroy(handle);
        coreLog(kReconnectLog, kUp + QStringLiteral("PlayerStartAudio失败!"), __LINE__);
        return PlayerUpOutcome::FailedAtOnce;
    }
    coreLog(kReconnectLog, kUp + QStringLiteral("调用PlayerStartAudio完毕.%1").arg(1), __LINE__);
    if (!engine->PlayerStartVideo(handle)) {
        engine->PlayerStopAudio(handle);
        engine->PlayerStop(handle);
        engine->PlayerDestroy(handle);
        coreLog(kReconnectLog, kUp + QStringLiteral("PlayerStartVideo失败!"), __LINE__);
        return PlayerUpOutcome::FailedAtOnce;
    }
    coreLog(kReconnectLog, kUp + QStringLiteral("调用PlayerStartVideo完毕.%1").arg(1), __LINE__);
    // A refused volume is only logged; the player keeps running and counts as up. The level starts
    // at 30 and follows AV_SetPlayVolume.
    if (engine->PlayerSetVolume(handle, m_playVolume)) {
        coreLog(kReconnectLog,
                kUp + QStringLiteral("调用PlayerSetVolume完毕.Volume:%1").arg(m_playVolume),
                __LINE__);
    } else {
        coreLog(kReconnectLog,
                kUp + QStringLiteral("调用PlayerSetVolume失败.Volume:%1").arg(m_playVolume),
                __LINE__);
    }
    // Ownership moves to the row only after all the starts have succeeded. From now on
    // IsPlayerExist finds the user and a second creation is refused.
    row()->addWidget(widget.release());
    return PlayerUpOutcome::Running;
}

// Takes down one user: the first widget with this id, host or remote player. Answers true when
// nobody has the id, and false when there is no row or engine or when the matching widget had no
// handle.
bool AV_ControlCore::AV_SetAllPlayerDown(quint64 userId)
{
    QHBoxLayout* layout = row();
    if (!layout) {
        return false;
    }
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    if (!engine) {
        return false;
    }
    // Worked out before the loop, because the widgets in front of the match need it too. With
    // remote users 10 and 20 in the row and 20 leaving, both get their switch set to 0 before 20
    // is taken down; if only the host has this id, no player's switch is touched here.
    const bool remoteMatch = IsPlayerExist(userId);
    for (int i = 0; i < layout->count(); ++i) {
        PlayWidget* widget = widgetAt(layout, i);
        if (!widget) {
            continue;
        }
        if (!widget->IsHost() && remoteMatch) {
            engine->PlayerSetConnectMic(widget->GetHandle(), 0);
        }
        quint64 id = 0;
        if (!widget->GetUserId(id) || id != userId) {
            continue;
        }
        void* handle = widget->GetHandle();
        bool result = false;
        // A widget without a handle has nothing to stop in the engine; it is still removed from
        // the row, and the answer is false.
        if (handle) {
            result = true;
            // The recording is stopped while the player still exists, since PlayerStopMp4 needs
            // its handle.
            if (widget->IsRecording()) {
                engine->PlayerStopMp4(handle);
                widget->SetRecording(false);
            }
            // Ends link mode as a whole, not just for this user, and has to run while the engine
            // contexts still exist. It returns at once when link mode is off.
            AV_CancelConnectMic(userId);
            if (widget->IsHost()) {
                // The host's steps are logged under the player step names, so look for those in
                // the log when a host was taken down.
                downStep(engine->HostStopAudio(handle), "PlayerStopAudio", userId, __LINE__);
                downStep(engine->HostStopVideo(handle), "PlayerStopVideo", userId, __LINE__);
                downStep(engine->HostStop(handle), "PlayerStop", userId, __LINE__);
                downStep(engine->HostDestroy(handle, 0), "PlayerDestroy", userId, __LINE__);
            } else {
                downStep(engine->PlayerStopAudio(handle), "PlayerStopAudio", userId, __LINE__);
                downStep(engine->PlayerStopVideo(handle), "PlayerStopVideo", userId, __LINE__);
                downStep(engine->PlayerStop(handle), "PlayerStop", userId, __LINE__);
                downStep(engine->PlayerDestroy(handle), "PlayerDestroy", userId, __LINE__);
            }
        }
        // Leave right after the removal: the widget is gone, and the places behind it have moved
        // up.
        removeFromRow(widget);
        return result;
    }
    return true;
}

// Takes down every remote player and leaves the host in place. An empty row answers false, but a
// row that holds only the host answers true although nothing was removed. Link mode flags are not
// changed here.
bool AV_ControlCore::AV_SetAllPlayerDown()
{
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    if (!engine) {
        return false;
    }
    QHBoxLayout* layout = row();
    if (!layout) {
        return false;
    }
    if (layout->count() == 0) {
        coreLog(kReconnectLog, kDown + QStringLiteral("无直播视频，不进行销毁."), __LINE__);
        return false;
    }
    int i = 0;
    // The index moves on only past items that stay. With host, A and B in the row, i goes from 0
    // to 1 at the host, A is removed at 1, B moves into 1 and is removed too, and the loop ends
    // with count 1.
    while (i < layout->count()) {
        PlayWidget* widget = widgetAt(layout, i);
        if (!widget || widget->IsHost()) {
            ++i;
            continue;
        }
        quint64 userId = 0;
        widget->GetUserId(userId);
        // A widget without a handle skips the engine steps but is still removed, so the loop
        // always makes progress.
        if (void* handle = widget->GetHandle()) {
            if (widget->IsRecording()) {
                engine->PlayerStopMp4(handle);
                widget->SetRecording(false);
            }
            downStep(engine->PlayerStopAudio(handle), "PlayerStopAudio", userId, __LINE__);
            downStep(engine->PlayerStopVideo(handle), "PlayerStopVideo", userId, __LINE__);
            downStep(engine->PlayerStop(handle), "PlayerStop", userId, __LINE__);
            downStep(engine->PlayerDestroy(handle), "PlayerDestroy", userId, __LINE__);
        }
        removeFromRow(widget); // the next widget moves into place i
    }
    return true;
}

// Appends the remote users in row order and does not clear the list first, so a caller who wants
// only these ids passes an empty one. Without a play window the list stays as it was.
void AV_ControlCore::AV_GetPlayerUserList(QList<quint64>& list)
{
    QHBoxLayout* layout = row();
    if (!layout) {
        return;
    }
    for (int i = 0; i < layout->count(); ++i) {
        PlayWidget* widget = widgetAt(layout, i);
        quint64 id = 0;
        if (widget && !widget->IsHost()) {
            widget->GetUserId(id);
            list.append(id);
        }
    }
}

void AV_ControlCore::AV_SetPlayVolume(int volume)
{
    if (queuedToGuiThread([this, volume] { AV_SetPlayVolume(volume); })) {
        return;
    }
    // Stored before the checks, so a volume set without a play window or engine still reaches the
    // players created later. The value is passed on without a range check.
    m_playVolume = volume;
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    QHBoxLayout* layout = row();
    if (!engine || !layout) {
        return;
    }
    for (int i = 0; i < layout->count(); ++i) {
        PlayWidget* widget = widgetAt(layout, i);
        // The host is left out because its handle belongs to a host context; its level goes
        // through AV_SetHostVolume.
        if (widget && !widget->IsHost()) {
            engine->PlayerSetVolume(widget->GetHandle(), volume);
        }
    }
}

// Looks at each widget rather than at the row's count, since a row that holds only the host has no
// player.
bool AV_ControlCore::AV_HasPlayer()
{
    QHBoxLayout* layout = row();
    if (!layout) {
        return false;
    }
    for (int i = 0; i < layout->count(); ++i) {
        PlayWidget* widget = widgetAt(layout, i);
        if (widget && !widget->IsHost()) {
            return true;
        }
    }
    return false;
}

void AV_ControlCore::AV_SetViewFlag(bool flag)
{
    // Without a play window the flag is dropped, not kept for a window that is set later;
    // AV_SetPlayFlag behaves the same way.
    if (m_pPlayView) {
        m_pPlayView->SetViewFlag(flag);
    }
}

void AV_ControlCore::AV_SetPlayFlag(bool flag)
{
    if (m_pPlayView) {
        m_pPlayView->SetPlayFlag(flag);
    }
}
