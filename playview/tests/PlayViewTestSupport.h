#pragma once

// Shared pieces of the play window library's tests: a fixture that runs each
// test in a fresh working folder (the logs land in its "log" folder) with a
// fresh engine model, short waits and a known room state, and helpers that
// set the room state the media side reads.

#include "AV_ControlCore.h"
#include "AudioAndVideoControl.h"
#include "DataIntActGlobalSignal.h"
#include "LogFlush.h"
#include "PlayViewDetail.h"
#include "PlayerApi.h"
#include "PlayerApiModel.h"
#include "ShowDataManager.h"
#include "show/ShowDataManagerLocks.h"
#include "testsupport/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMutexLocker>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

// Reaches the engine wrapper's kept state.
struct AudioAndVideoControlTestAccess
{
    static void reset(AudioAndVideoControl* engine)
    {
        std::lock_guard<std::mutex> lock(playview::detail::engineMutex());
        engine->m_connected = false;
        engine->m_fpsStorage = -1;
        engine->m_speaking = false;
        engine->m_groupChatCreated = false;
        engine->m_groupChat = nullptr;
        engine->m_hostContext = nullptr;
        engine->m_hostCreated = false;
        engine->m_hostStarted = false;
        engine->m_previewOn = false;
        engine->m_hostVideoOn = false;
        engine->m_hostAudioOn = false;
        engine->m_player = nullptr;
        engine->m_host = nullptr;
        engine->m_player_Conncter = nullptr;
    }
    static bool speaking(AudioAndVideoControl* engine) { return engine->m_speaking; }
    static bool connected(AudioAndVideoControl* engine) { return engine->m_connected; }
    static bool groupChatCreated(AudioAndVideoControl* engine)
    {
        return engine->m_groupChatCreated;
    }
    static void* groupChat(AudioAndVideoControl* engine) { return engine->m_groupChat; }
    static void* partner(AudioAndVideoControl* engine) { return engine->m_player_Conncter; }
    static bool hostCreated(AudioAndVideoControl* engine) { return engine->m_hostCreated; }
};

// Reaches the core's kept state.
struct AV_ControlCoreTestAccess
{
    static void reset(AV_ControlCore* core)
    {
        core->m_speakerDevices.clear();
        core->m_roomId = 0;
        core->m_playVolume = 30;
        core->AV_SetPlayView(nullptr);
        core->m_recordPath = playview::detail::applicationFolder() + QStringLiteral("/Record/");
    }
    static QStringList speakerDevices(AV_ControlCore* core) { return core->m_speakerDevices; }
};

namespace pvtest {

// The state codes a spy on Signal_SetVedioAndAudioState recorded, in order.
inline std::vector<qulonglong> codesOf(const QList<QList<QVariant>>& raised)
{
    std::vector<qulonglong> codes;
    for (const QList<QVariant>& arguments : raised) {
        codes.push_back(arguments.at(0).toULongLong());
    }
    return codes;
}

inline ShowDataManager* data()
{
    return ShowDataManager::instance();
}

inline AV_ControlCore* core()
{
    return static_cast<AV_ControlCore*>(AV_CreateInstance());
}

inline void setSelf(qint64 userId, int anchorType = 1, qint64 publicNumber = 0)
{
    QMutexLocker lock(&ShowDataManagerLocks::roomRecord(data()));
    data()->m_curUserInfo.m_nUserID = userId;
    data()->m_curUserInfo.m_nAnchorType = anchorType;
    data()->m_curUserInfo.m_nLumonum = publicNumber;
}

inline void setAnchor(qint64 anchorId)
{
    QMutexLocker lock(&ShowDataManagerLocks::roomRecord(data()));
    data()->m_curAnchorInfo.m_Anchor_id = anchorId;
}

inline void setChannel(quint64 channelId, quint64 ownerId = 0)
{
    QMutexLocker lock(&ShowDataManagerLocks::roomRecord(data()));
    data()->m_curChannelInfo.m_nChannelID = channelId;
    data()->m_curChannelInfo.m_nOwnerID = ownerId;
}

// The microphone queue and state: `users` in queue order, the room's mode,
// the first-microphone and link users and the link mode.
inline void setMicQueue(std::initializer_list<quint64> users, int micMode, quint64 firstId,
                        quint64 linkId = 0, bool linkMode = false)
{
    QMutexLocker lock(&data()->m_micUserMutex);
    data()->m_MicUserList.m_listMicUser.clear();
    for (quint64 id : users) {
        MicUserCell cell;
        cell.m_nUserID = id;
        data()->m_MicUserList.m_listMicUser.append(cell);
    }
    data()->m_macStateInfo.m_nMicMode = micMode;
    data()->m_macStateInfo.m_nFirstMicUserId = firstId;
    data()->m_macStateInfo.m_nLinkMicUserId = linkId;
    data()->m_macStateInfo.m_bLinkMicMode = linkMode;
}

// A picture file of the install's skin (no extension, PNG content), so that
// picture buttons have a size and take clicks.
inline void writeSkinPicture(const QString& appFolder, const QString& name, QSize size = {24, 20})
{
    QDir().mkpath(appFolder + QStringLiteral("/skin/vedio"));
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::darkGray);
    image.save(appFolder + QStringLiteral("/skin/vedio/") + name, "PNG");
}

inline QStringList logLines(const QString& file)
{
    commonutil::FlushLog(); // a line another thread is writing is complete
    QFile log(QStringLiteral("log/") + file);
    if (!log.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

inline bool logHas(const QString& file, const QString& text)
{
    for (const QString& line : logLines(file)) {
        if (line.contains(text)) {
            return true;
        }
    }
    return false;
}

inline int logCount(const QString& file, const QString& text)
{
    int count = 0;
    for (const QString& line : logLines(file)) {
        count += line.contains(text) ? 1 : 0;
    }
    return count;
}

} // namespace pvtest

class PlayViewTest : public ::testing::Test
{
protected:
    PlayViewTest() : m_cwd(m_dir.path())
    {
        playview::detail::setApplicationFolder(folder());
        playerapi::model::reset();
        auto& timing = playview::detail::timing();
        timing.callbackRestartDelayMs = 1;
        timing.reconnectPauseMs = 1;
        timing.speakPollUnitMs = 5;
        timing.reconnectMaxFailures = 100000001;
        if (AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance()) {
            AudioAndVideoControlTestAccess::reset(engine);
        }
        // The wrapper exists for the process; the model forgot its
        // initialisation with the reset above.
        Lumo_init(32, nullptr);
        playerapi::model::setDevices(playerapi::DeviceKind::Speaker, {"Speakers"});
        playerapi::model::setDevices(playerapi::DeviceKind::Microphone, {"Microphone"});
        playerapi::model::setDevices(playerapi::DeviceKind::Video, {"Camera"});
        playerapi::model::clearCalls();
        playview::detail::resetHostCreation();
        AV_ControlCoreTestAccess::reset(pvtest::core());

        ShowDataManager* d = pvtest::data();
        d->m_bConnectMic = false;
        d->m_bConnectMicFlag1 = false;
        d->m_bConnectMicFlag2 = false;
        d->m_bLeftRoom = false;
        d->m_bPlayerUpFlag = false;
        d->m_bAVServerConnected = false;
        d->m_nOperateCallbackCount = 0;
        d->m_strAVServerIp = QStringLiteral("10.0.0.8");
        d->m_nAVServerPort = 7000;
        d->SetMicSpeakState(false);
        d->SetMicSpeakRet(false);
        pvtest::setSelf(100, 1);
        pvtest::setAnchor(0);
        pvtest::setChannel(500);
        pvtest::setMicQueue({}, 0, 0);
    }

    ~PlayViewTest() override
    {
        playerapi::model::waitForEvents();
        // The core lives for the process: a reconnect that a case's engine
        // callback asked for and the case did not wait for would otherwise
        // run in the next case, against that case's room.
        QCoreApplication::removePostedEvents(pvtest::core());
    }

    QString folder() const { return QString::fromStdString(m_dir.str()); }

    // Connects the engine and enters room 500 (the fixture's channel).
    static void connectAndEnter()
    {
        char address[] = "10.0.0.8";
        ASSERT_EQ(Lumo_serverConnect(100, address, 7000), 0);
        ASSERT_EQ(Lumo_enterRoom(500, 0), 0);
        playerapi::model::clearCalls();
    }

private:
    testsupport::TempDir m_dir;
    testsupport::ScopedCurrentDir m_cwd;
};
