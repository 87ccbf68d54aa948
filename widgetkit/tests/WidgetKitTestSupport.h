#pragma once

// Helpers the widget kit's tests share on top of the room fixture.

#include "ShowDataManager.h"

#include <QMutexLocker>
#include <QWidget>

#include <gtest/gtest.h>

namespace widgetkittest {

// The child widget of that name and type (a failure when there is none).
template <typename T> T* child(QWidget& parent, const char* name)
{
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Puts a user where the room keeps online users: the id map (inMap) or the
// channel's user list, under the lock that guards both.
inline void storeOnlineUser(ShowDataManager& data, const SHOW_USER_INFO& user, bool inMap)
{
    QMutexLocker locker(&data.m_onlineUserMutex);
    if (inMap) {
        data.m_userInfoMap.insert(user.m_nUserID, user);
    } else {
        data.m_ChannelUserList.append(user);
    }
}

} // namespace widgetkittest
