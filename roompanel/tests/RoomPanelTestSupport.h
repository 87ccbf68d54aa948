#pragma once

// Shared pieces of the room panel's tests: a fixture that runs each test in
// a fresh working folder (logs land in its "log" folder) with a fresh media
// engine model, a known room state in the data library, and helpers that set
// the room state the panel reads.

#include "AV_ControlInterface.h"
#include "AvBridge.h"
#include "DataIntActGlobalSignal.h"
#include "HttpReqAndRes.h"
#include "LogFlush.h"
#include "PlayerApi.h"
#include "PlayerApiModel.h"
#include "QChanelDateManger.h"
#include "ShowDataManager.h"
#include "ShowPanelWidget.h"
#include "giftarea/QBroardFlashWidget.h"
#include "panel/PanelLog.h"
#include "show/ShowDataManagerLocks.h"
#include "testsupport/TempDir.h"
#include "ui_ShowPanelWidget.h"

#include <QFile>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace rptest {

inline ShowDataManager* data()
{
    return ShowDataManager::instance();
}

inline DataIntActGlobalSignal* hub()
{
    return DataIntActGlobalSignal::instance();
}

inline void setSelf(qint64 userId, int anchorType = 1, int noble = 0)
{
    QMutexLocker lock(&ShowDataManagerLocks::roomRecord(data()));
    data()->m_curUserInfo.m_nUserID = userId;
    data()->m_curUserInfo.m_nAnchorType = anchorType;
    data()->m_curUserInfo.m_nNobleLevel = noble;
}

// The first-microphone user, the anchor record's own user id and type.
inline void setAnchor(qint64 firstMicId, qint64 anchorUserId = 0, int anchorType = 1)
{
    QMutexLocker lock(&ShowDataManagerLocks::roomRecord(data()));
    data()->m_curAnchorInfo.m_Anchor_id = firstMicId;
    data()->m_curAnchorInfo.m_nUserID = anchorUserId;
    data()->m_curAnchorInfo.m_nAnchorType = anchorType;
}

inline void setChannel(quint64 channelId)
{
    QMutexLocker lock(&ShowDataManagerLocks::roomRecord(data()));
    data()->m_curChannelInfo.m_nChannelID = channelId;
}

inline void setMicQueue(const std::vector<quint64>& users, int micMode, quint64 firstId,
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

inline QStringList logLines(const QString& file)
{
    commonutil::FlushLog(); // a line another thread is writing is complete
    QFile log(QStringLiteral("log/") + file);
    if (!log.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(log.readAll())
        .split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
}

inline int logCount(const QString& file, const QString& text)
{
    int count = 0;
    for (const QString& line : logLines(file)) {
        count += line.contains(text) ? 1 : 0;
    }
    return count;
}

// The user ids of the engine's live players, in creation order.
inline std::vector<unsigned int> playerUsers()
{
    std::vector<unsigned int> users;
    for (void* handle : playerapi::model::players()) {
        if (const auto state = playerapi::model::player(handle)) {
            users.push_back(state->userId);
        }
    }
    return users;
}

} // namespace rptest

class RoomPanelTest : public ::testing::Test
{
protected:
    RoomPanelTest() : m_cwd(m_dir.path())
    {
        // The stored device choices live under the home folder: each test
        // gets its own, so that test programs running side by side never
        // read one another's choices.
        qputenv("HOME", QByteArray::fromStdString(m_dir.str()));
        QStandardPaths::setTestModeEnabled(true);
        roompanel::detail::setApplicationFolder(QString::fromStdString(m_dir.str()));
        // The engine wrapper exists for the process; the model forgets its
        // initialisation with the reset, so initialise it again.
        AV_CreateInstance();
        playerapi::model::reset();
        Lumo_init(32, nullptr);
        playerapi::model::setDevices(playerapi::DeviceKind::Speaker, {"Speakers"});
        playerapi::model::setDevices(playerapi::DeviceKind::Microphone, {"Microphone"});
        playerapi::model::setDevices(playerapi::DeviceKind::Video, {"Camera"});

        ShowDataManager* d = rptest::data();
        d->m_bAVServerConnected = false;
        d->m_bConnectMic = false;
        d->m_bConnectMicFlag1 = false;
        d->m_bConnectMicFlag2 = false;
        d->m_bLeftRoom = false;
        d->m_nLiveNotifyState = 0;
        {
            QMutexLocker lock(HttpReqAndRes::replyDataMutex());
            QChanelDateManger::instance()->m_strAVServerIp = QStringLiteral("10.0.0.8");
            QChanelDateManger::instance()->m_nAVServerPort = 7000;
        }
        rptest::setSelf(100, 1);
        rptest::setAnchor(0);
        rptest::setChannel(500);
        rptest::setMicQueue({}, 0, 0);
        clearBridge();
        panel = std::make_unique<ShowPanelWidget>();
        playerapi::model::clearCalls();
    }

    ~RoomPanelTest() override
    {
        // Leave the media room so that the process-wide core and engine
        // wrapper hold nothing for the next test.
        if (panel) {
            panel->slot_ExitChannel();
        }
        AV_CreateInstance()->AV_GroupChatDestroy();
        panel.reset();
        playerapi::model::waitForEvents();
    }

    // A microphone-state answer: the panel connects and enters the room.
    void connectAndEnter()
    {
        panel->Slot_ConnectAVServer();
        ASSERT_TRUE(playerapi::model::engineState().connected);
        playerapi::model::clearCalls();
    }

    // No handler is registered until a panel connects.
    static void clearBridge()
    {
        AvBridge* bridge = AvBridge::CreateInstance();
        bridge->RegisterHostUpMacCallCack(nullptr);
        bridge->RegisterHostDownMacCallCack(nullptr);
        bridge->RegisterPlayWndControl(nullptr);
        bridge->RegisterAllPlayWndDown(nullptr);
        bridge->RegisterStartSpeak(nullptr);
        bridge->RegisterStopSpeak(nullptr);
        bridge->RegisterSetPlayVol(nullptr);
        bridge->RegisterSetHostVol(nullptr);
        bridge->RegisterStartAudio(nullptr);
        bridge->RegisterStopAudio(nullptr);
        bridge->RegisterConnctFlag(nullptr);
        bridge->SetAudioDevice("");
    }

    Ui::ShowPanelWidgetUI* ui() const { return panel->form(); }

    testsupport::TempDir m_dir;
    testsupport::ScopedCurrentDir m_cwd;
    std::unique_ptr<ShowPanelWidget> panel;
};
