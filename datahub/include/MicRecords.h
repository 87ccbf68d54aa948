#pragma once

// The microphone queue, and the queue-management notice that the room data
// manager hands to the user interface.

#include "DataHubExport.h"

#include <QList>
#include <QString>

// One user in the microphone queue.
struct DATAHUB_EXPORT MicUserCell
{
    MicUserCell();
    MicUserCell(const MicUserCell& other);
    MicUserCell& operator=(const MicUserCell& other);
    ~MicUserCell();

    quint64 m_nUserID = 0;
    int m_nGender = 0;        // GenderType
    int m_nManageLevel = 0;
    QString m_strNickName;
    quint64 m_nLumonum = 0;
    QString m_strRearLightIcon;
    QString m_strHeadPicId;
    int m_nNobleLevel = 0;
    int m_nAnchorType = 0;
};

// The microphone queue of a channel, in queue order.
struct DATAHUB_EXPORT MicUserList
{
    MicUserList();
    MicUserList(const MicUserList& other);
    MicUserList& operator=(const MicUserList& other);
    ~MicUserList();

    quint64 m_nChannelID = 0;
    QList<MicUserCell> m_listMicUser;
};

// A manager's action on the microphone queue as the room server announced
// it; handed to the user interface by pointer (MicControlMenuOP2). Actions:
// 0 link the target to microphone 1, 1 cancel the link, 2 move the target to
// microphone 2, 3 one place down, 4 one place up, 5 clear the queue, 6 remove
// the target, 7 double the microphone time, 8 put the target on the queue.
struct DATAHUB_EXPORT MicControlMenu
{
    static constexpr int kNickNameSize = 64;

    MicControlMenu();

    quint64 group_id = 0;
    quint64 from_user_id = 0;
    quint32 message_pts = 0;
    quint64 operator_id = 0;
    char operator_calias[kNickNameSize] = {}; // NUL-terminated
    quint64 to_uid = 0;
    quint64 channel_id = 0;
    quint32 action = 0;
};
