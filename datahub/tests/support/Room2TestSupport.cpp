/*
 * Builds room user records from a short spec and reads back the ids and users that the room's data
 * manager holds. The id readers hold the manager's user mutex while they copy, so their results
 * stay valid after later changes.
 */
#include "Room2TestSupport.h"

namespace room2test {

UserOnlineNotify_s userRecord(const UserSpec& spec)
{
    UserOnlineNotify_s record{};
    record.group_id = spec.channel;
    record.uid = spec.id;
    record.vip_level = spec.vip;
    record.noble_level = spec.noble;
    record.channel_manage_level = spec.manage;
    record.car_type_id = spec.carType;
    record.anchor_type = spec.anchorType;
    record.channel_id = spec.channel;
    // Derived from the id but different from it: id 77 gives 900077, so a mix-up of the two shows.
    record.lumoid = spec.id + 900000;
    record.gender = 1;
    record.platform_type = 6;
    roomtest::setText(record.calias, spec.nick);
    roomtest::setText(record.rear_light_icon, spec.decoration);
    roomtest::setText(record.grow_value, "42");
    return record;
}

std::vector<qint64> mapIds(ShowDataManager& manager)
{
    QMutexLocker locker(&manager.m_onlineUserMutex);
    std::vector<qint64> ids;
    for (auto it = manager.m_userInfoMap.cbegin(); it != manager.m_userInfoMap.cend(); ++it) {
        ids.push_back(it.key());
    }
    return ids;
}

std::vector<qint64> listIds(ShowDataManager& manager)
{
    return idsOf(manager.m_ChannelUserList, manager.m_onlineUserMutex);
}

SHOW_USER_INFO roomUser(ShowDataManager& manager, qint64 id)
{
    SHOW_USER_INFO user;
    if (!manager.GetUserInfo(id, user)) {
        // Makes a failed lookup recognisable by id 0.
        user.m_nUserID = 0;
    }
    return user;
}

} // namespace room2test
