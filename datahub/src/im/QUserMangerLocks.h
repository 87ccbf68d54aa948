#pragma once

// The instant-messaging user manager's private profile lock, for the data
// library's own code outside the class (web replies and room answers fill in
// parts of the signed-in profile) and for tests that prepare a profile. Code
// of other libraries copies and replaces the profile through the manager's
// locked access instead.

#include "QUserManger.h"

#include <QMutex>

struct QUserMangerLocks
{
    // Guards the signed-in profile, the edit-profile payloads and the
    // province and city tables.
    static QMutex& profile(QUserManger& users) { return users.m_profileMutex; }
    static QMutex& profile(QUserManger* users) { return users->m_profileMutex; }
};
