#pragma once

// Shared pieces of the tool bar's tests: a stand-in for the room panel that
// registers the relay's audio handlers (it records every posted command and
// passes it on to the audio/video core, as the room panel does), a core
// with a group chat and speaker in the engine model, a fresh working folder
// and home for every test, and helpers that set the room state the bar
// reads.

#include "AV_ControlInterface.h"
#include "AvBridge.h"
#include "DataIntActGlobalSignal.h"
#include "LogFlush.h"
#include "PlayerApi.h"
#include "PlayerApiModel.h"
#include "ShowDataManager.h"
#include "show/ShowDataManagerLocks.h"
#include "testsupport/TempDir.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QMetaMethod>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tbtest {

// Commands posted to the relay, in order: "StartAudio", "StopAudio",
// "SetPlayVol(30)", "SetHostVol(21000)".
inline std::vector<std::string>& posted()
{
    static std::vector<std::string> commands;
    return commands;
}

inline void onStartAudio()
{
    posted().push_back("StartAudio");
    AV_CreateInstance()->AV_StartAudio();
}

inline void onStopAudio()
{
    posted().push_back("StopAudio");
    AV_CreateInstance()->AV_StopAudio();
}

inline void onSetPlayVol(int volume)
{
    posted().push_back("SetPlayVol(" + std::to_string(volume) + ")");
    AV_CreateInstance()->AV_SetPlayVolume(volume);
}

inline void onSetHostVol(int volume)
{
    posted().push_back("SetHostVol(" + std::to_string(volume) + ")");
    AV_CreateInstance()->AV_SetHostVolume(volume);
}

inline void registerRoomPanelHandlers(bool on)
{
    AvBridge* relay = AvBridge::CreateInstance();
    relay->RegisterStartAudio(on ? &onStartAudio : nullptr);
    relay->RegisterStopAudio(on ? &onStopAudio : nullptr);
    relay->RegisterSetPlayVol(on ? &onSetPlayVol : nullptr);
    relay->RegisterSetHostVol(on ? &onSetHostVol : nullptr);
}

// The audio/video core with a group chat whose speaker is on "Microphone";
// made once per process (the engine model keeps the handles).
inline void ensureGroupChat()
{
    static const bool made = [] {
        AV_ControlInterface* core = AV_CreateInstance();
        core->AV_GroupChatInit();
        core->AV_GroupChatCreateSpeaker("Microphone");
        return true;
    }();
    (void)made;
}

inline ShowDataManager* data()
{
    return ShowDataManager::instance();
}

inline void setOwnUser(qint64 userId, int manageLevel)
{
    QMutexLocker lock(&ShowDataManagerLocks::roomRecord(data()));
    data()->m_curUserInfo.m_nUserID = userId;
    data()->m_curUserInfo.m_nVestLevel = manageLevel;
}

inline void setRoomMicMode(int mode)
{
    QMutexLocker lock(&data()->m_micUserMutex);
    data()->m_macStateInfo.m_nMicMode = mode;
}

// The group chat's speaking calls that reached the engine model since the
// last clear ("start", "stop").
inline std::vector<std::string> engineSpeakerCalls()
{
    std::vector<std::string> result;
    for (const std::string& call : playerapi::model::calls()) {
        if (call.rfind("Lumo_groupChatStartSpeaker", 0) == 0) {
            result.push_back("start");
        } else if (call.rfind("Lumo_groupChatStopSpeaker", 0) == 0) {
            result.push_back("stop");
        }
    }
    return result;
}

// Every file below a folder, relative to it.
inline QStringList filesBelow(const QString& folder)
{
    // Log lines are written by a thread of their own: a line queued before
    // the call must be in its file, or it would appear between two listings.
    commonutil::FlushLog();
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(folder).relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

// Spies on every signal an object's own class declares.
class OwnSignalsSpy
{
public:
    explicit OwnSignalsSpy(QObject* object)
    {
        const QMetaObject* meta = object->metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // Signals with reference parameters hand values back to the
            // emitter; no spy can record them.
            if (method.methodType() == QMetaMethod::Signal &&
                !method.methodSignature().contains('&')) {
                m_spies.push_back(std::make_unique<QSignalSpy>(object, method));
                m_names.push_back(method.methodSignature());
            }
        }
    }
    int watched() const { return static_cast<int>(m_spies.size()); }
    // The signals that were emitted, by signature.
    QStringList emitted() const
    {
        QStringList names;
        for (std::size_t i = 0; i < m_spies.size(); ++i) {
            if (!m_spies[i]->isEmpty()) {
                names << QString::fromLatin1(m_names[i]);
            }
        }
        return names;
    }

private:
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
    std::vector<QByteArray> m_names;
};

} // namespace tbtest

// Each test runs in a fresh working folder (the core's logs land there) with
// a fresh home and configuration folder, the room panel's handlers
// registered, the sending state of the group chat stopped and a known room:
// own user 100, manage level 0, microphone mode 0.
class ToolBarTest : public ::testing::Test
{
protected:
    ToolBarTest() : m_cwd(m_dir.path())
    {
        QDir(folder()).mkpath(QStringLiteral("home/.config"));
        m_savedHome = qgetenv("HOME");
        m_savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", (folder() + QStringLiteral("/home")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (folder() + QStringLiteral("/home/.config")).toLocal8Bit());

        tbtest::ensureGroupChat();
        AV_CreateInstance()->AV_StopAudio();
        AvBridge::CreateInstance()->SetAudioDevice("Microphone");
        tbtest::registerRoomPanelHandlers(true);
        tbtest::posted().clear();
        playerapi::model::clearCalls();
        tbtest::setOwnUser(100, 0);
        tbtest::setRoomMicMode(0);
    }

    ~ToolBarTest() override
    {
        tbtest::registerRoomPanelHandlers(false);
        qputenv("HOME", m_savedHome);
        qputenv("XDG_CONFIG_HOME", m_savedConfig);
    }

    QString folder() const { return QString::fromStdString(m_dir.str()); }

private:
    testsupport::TempDir m_dir;
    testsupport::ScopedCurrentDir m_cwd;
    QByteArray m_savedHome;
    QByteArray m_savedConfig;
};
