/*
 * Puts the room into a chosen state by writing the manager's fields directly, each under the mutex
 * that guards it, and collects what the code under test does in answer. Relay commands and button
 * states land in static lists, because the handlers that record them capture no object; the
 * fixture empties both lists when it is built. Requests are decoded from the calls kept by the
 * fake network object. The setters notify nobody, so a test sets the state first and then has the
 * widget read it.
 */
#pragma once

// Shared pieces of the microphone library's tests: the room data manager
// with the fake network object (RoomFixture), the relay with a recorder in
// place of the room panel's handlers, and helpers that set the room's
// microphone state, queue and users and read the requests that went out.

#include "AvBridge.h"
#include "DataIntActGlobalSignal.h"
#include "MacListWidget.h"
#include "MacOrderCell.h"
#include "RoomTestSupport.h"
#include "ShowDataManager.h"
#include "show/ShowDataManagerLocks.h"
#include "testsupport/TempDir.h"
#include "testsupport/qt/QtWait.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMutexLocker>

#include <string>
#include <utility>
#include <vector>

namespace mictest {

// One relay command as the room panel's handler received it.
struct RelayCall
{
    std::string name;
    quint64 user = 0;
    bool show = false;

    bool operator==(const RelayCall& other) const
    {
        return name == other.name && user == other.user && show == other.show;
    }
};

inline std::vector<RelayCall>& relayCalls()
{
    // A static inside an inline function is one object for the whole program, so handlers and
    // tests in different source files see the same list.
    static std::vector<RelayCall> calls;
    return calls;
}

// GoogleTest finds this through the namespace of RelayCall and uses it in failure messages:
// playWnd(3, true) prints as PlayWndControl(3,true), hostDown() as HostDownMac(0).
inline void PrintTo(const RelayCall& call, std::ostream* out)
{
    *out << call.name << "(" << call.user << (call.show ? ",true" : "") << ")";
}

// This and the next four functions build the calls a test expects. Their names must match what the
// recorder stores, and commands without a user carry 0.
inline RelayCall hostUp(quint64 user)
{
    return {"HostUpMac", user, false};
}
inline RelayCall hostDown()
{
    return {"HostDownMac", 0, false};
}
inline RelayCall allDown()
{
    return {"AllPlayWndDown", 0, false};
}
inline RelayCall playWnd(quint64 user, bool show = false)
{
    return {"PlayWndControl", user, show};
}
inline RelayCall linkFlag(quint64 user)
{
    return {"SetConnectMicFlag", user, false};
}

// Registers recording handlers with the relay while alive.
class RelayRecorder
{
public:
    RelayRecorder()
    {
        relayCalls().clear();
        AvBridge* relay = AvBridge::CreateInstance();
        // The handler gets the id as an int, so it goes through quint32 before it is widened. Id
        // 3000000000 arrives as -1294967296 and is restored this way; widening it directly would
        // extend the sign and give a huge number.
        relay->RegisterHostUpMacCallCack([](int user) {
            relayCalls().push_back({"HostUpMac", static_cast<quint32>(user), false});
        });
        relay->RegisterHostDownMacCallCack([] { relayCalls().push_back(hostDown()); });
        relay->RegisterAllPlayWndDown([] { relayCalls().push_back(allDown()); });
        relay->RegisterPlayWndControl(
            [](quint64 user, bool show) { relayCalls().push_back(playWnd(user, show)); });
        relay->RegisterConnctFlag(
            [](int user) { relayCalls().push_back(linkFlag(static_cast<quint32>(user))); });
    }
    // Takes the handlers out again so that nothing is recorded after the test. The list and the
    // relay are shared, so a second recorder alive at the same time would lose its handlers and
    // records here.
    ~RelayRecorder()
    {
        AvBridge* relay = AvBridge::CreateInstance();
        relay->RegisterHostUpMacCallCack(nullptr);
        relay->RegisterHostDownMacCallCack(nullptr);
        relay->RegisterAllPlayWndDown(nullptr);
        relay->RegisterPlayWndControl(nullptr);
        relay->RegisterConnctFlag(nullptr);
        relayCalls().clear();
    }
};

struct QueuedUser
{
    quint64 id = 0;
    int level = 0;
    int gender = 1;
};

// The nickname is a borrowed pointer and has to stay valid until addRoomUsers has converted it;
// the tests pass literals.
struct RoomUser
{
    qint64 id = 0;
    const char* nick = "";
    int anchorType = 1;
    int anchorLevel = 0;
};

// Button states the queue list reported through its callback.
inline std::vector<std::pair<int, int>>& buttonStates()
{
    static std::vector<std::pair<int, int>> states;
    return states;
}

class MicFixture : public roomtest::RoomFixture
{
public:
    // Queue ids are unsigned while kOwnUserId is converted here, which saves a cast in each
    // comparison.
    static constexpr quint64 kOwn = static_cast<quint64>(kOwnUserId);

protected:
    MicFixture()
    {
        // Stored device choices go to a folder of this test only.
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        // The old value has been saved just before, so the destructor can put it back. m_config is
        // a member and thus exists before this body runs.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(m_config.str()));
        buttonStates().clear();
        setMicState(2);
        setMicTime(30);
    }
    ~MicFixture() override { qputenv("XDG_CONFIG_HOME", m_oldConfig); }

    // Writes all six fields on each call, so arguments left out reset theirs: setMicState(2) also
    // removes the first user and the link.
    void setMicState(int mode, quint64 first = 0, quint64 link = 0, bool control = false,
                     bool forbid = false, quint64 remain = 0)
    {
        QMutexLocker locker(&manager().m_micUserMutex);
        MacStateInfo& state = manager().m_macStateInfo;
        state.m_nMicMode = mode;
        state.m_nFirstMicUserId = first;
        state.m_nLinkMicUserId = link;
        state.m_bMicControl = control;
        state.m_bMicForbid = forbid;
        state.m_nAnchorRemainTime = remain;
    }

    // Replaces the whole queue and names each user after the id, such as "u1001". The first
    // microphone's user is separate state and has to be set with setMicState.
    void setQueue(const std::vector<QueuedUser>& users)
    {
        QMutexLocker locker(&manager().m_micUserMutex);
        QList<MicUserCell>& list = manager().m_MicUserList.m_listMicUser;
        list.clear();
        for (const QueuedUser& user : users) {
            MicUserCell cell;
            cell.m_nUserID = user.id;
            cell.m_nGender = user.gender;
            cell.m_nManageLevel = user.level;
            cell.m_strNickName = QStringLiteral("u%1").arg(user.id);
            list.append(cell);
        }
    }
    void setQueueIds(std::initializer_list<quint64> ids)
    {
        std::vector<QueuedUser> users;
        for (const quint64 id : ids) {
            users.push_back({id});
        }
        setQueue(users);
    }

    // Adds to the users already there instead of replacing them; an id given twice keeps the later
    // entry.
    void addRoomUsers(const std::vector<RoomUser>& users)
    {
        QMutexLocker locker(&manager().m_onlineUserMutex);
        for (const RoomUser& spec : users) {
            SHOW_USER_INFO user;
            user.m_nUserID = spec.id;
            user.m_strNickName = QString::fromUtf8(spec.nick);
            user.m_nAnchorType = spec.anchorType;
            user.m_nAnchorLevel = spec.anchorLevel;
            user.m_nSex = 1;
            manager().m_userInfoMap.insert(spec.id, user);
        }
    }

    void setOwnLevel(int level)
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curUserInfo.m_nVestLevel = level;
    }
    void setOwner(quint64 owner)
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curChannelInfo.m_nOwnerID = owner;
    }
    // The anchor on microphone 1 (both the record's user and m_Anchor_id).
    void setAnchor(quint64 anchor)
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_nUserID = static_cast<qint64>(anchor);
        manager().m_curAnchorInfo.m_Anchor_id = static_cast<qint64>(anchor);
    }
    quint64 anchorUser()
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        return static_cast<quint64>(manager().m_curAnchorInfo.m_nUserID);
    }
    void setMicTime(int seconds)
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curChannelInfo.m_channelSet.ChannelMicTime = seconds;
    }
    void setRobRight(int right)
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curChannelInfo.m_channelSet.channelforbidpower = right;
    }

    // (type, action) of every queue request sent so far.
    std::vector<std::pair<int, int>> queueRequests()
    {
        // Runs posted events first, so that a request still waiting in this thread's event queue
        // is counted too.
        QCoreApplication::processEvents();
        std::vector<std::pair<int, int>> result;
        for (const CoreFakeCall& call : callsOf("ControlMicQueue")) {
            const auto request = roomtest::recordOf<ControlMicQueueRequest_s>(call);
            result.emplace_back(roomtest::valueOf(request.type),
                                static_cast<int>(roomtest::valueOf(request.action)));
        }
        return result;
    }
    // Returns the requests in the order they were sent, from the start of the test, so the newest
    // is at the back.
    std::vector<ControlMenuMicRequest_s> menuRequests()
    {
        QCoreApplication::processEvents();
        std::vector<ControlMenuMicRequest_s> result;
        for (const CoreFakeCall& call : callsOf("ControlMenuMic")) {
            result.push_back(roomtest::recordOf<ControlMenuMicRequest_s>(call));
        }
        return result;
    }

    static void recordButtonState(int type, int state) { buttonStates().emplace_back(type, state); }

    static QString pictureOf(QWidget* label)
    {
        return label ? label->property(MacOrderCell::kPictureProperty).toString()
                     : QStringLiteral("<none>");
    }
    // A missing widget and one that is no QLabel both give an empty string, so an empty result
    // does not prove that the label exists.
    static QString textOf(QWidget* label)
    {
        auto* text = qobject_cast<QLabel*>(label);
        return text ? text->text() : QString();
    }

    RelayRecorder m_relay;

private:
    testsupport::TempDir m_config;
    QByteArray m_oldConfig;
};

inline QString micPic(const char* name)
{
    return QStringLiteral(":/MicOrderWidget/") + QLatin1String(name);
}

// Copies the ids in list order into a std::vector, which tests can compare with a braced list of
// ids.
inline std::vector<quint64> idsOf(const MacListWidget& list)
{
    std::vector<quint64> ids;
    for (const quint64 id : list.UserIds()) {
        ids.push_back(id);
    }
    return ids;
}

// The own user's id, short for the tests' tables.
constexpr quint64 O = MicFixture::kOwn;

} // namespace mictest
