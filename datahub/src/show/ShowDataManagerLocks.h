#pragma once

// The room data manager's private locks, for the data library's own code
// outside the class (the instant-messaging side shares the private-chat
// members) and for tests and sample tools that prepare room state. Code of
// other libraries reads and changes the room through the manager's
// operations instead.

#include "ShowDataManager.h"

#include <QMutex>

struct ShowDataManagerLocks
{
    // Guards the room records: the current channel, own user and anchor,
    // the channel settings, the private-chat members and the id lists.
    static QMutex& roomRecord(ShowDataManager& data) { return data.m_roomRecordMutex; }
    static QMutex& roomRecord(ShowDataManager* data) { return data->m_roomRecordMutex; }
    // Guards the gift catalogue m_giftMap.
    static QMutex& giftMap(ShowDataManager& data) { return data.m_giftMapMutex; }
    static QMutex& giftMap(ShowDataManager* data) { return data->m_giftMapMutex; }
    // Guards the accounts m_accountBalanceMap.
    static QMutex& accountBalance(ShowDataManager& data) { return data.m_accountBalanceMutex; }
    static QMutex& accountBalance(ShowDataManager* data) { return data->m_accountBalanceMutex; }
    // Guards the car catalogue m_carConfigMap.
    static QMutex& carConfig(ShowDataManager& data) { return data.m_carConfigMutex; }
    static QMutex& carConfig(ShowDataManager* data) { return data->m_carConfigMutex; }
};
