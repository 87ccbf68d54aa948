#pragma once

// Number types and enumerations that the data library's records and signal
// hubs name. Signal signatures use these names literally ("uint64",
// "NobleLel", ...), because receivers connect by signature string.

#include <QtGlobal>

typedef quint64 uint64;
typedef quint32 uint32;

// A noble rank, numbered like the room server's ranks; 7 is the king.
enum NobleLel {
    null_lvl = 0,
    Lord_lvl = 1,
    baron_lvl = 2,
    viscount_lvl = 3,
    count_lvl = 4,
    marquis_lvl = 5,
    duke_lvl = 6,
    kingliness_lvl = 7
};

// A user's gender, numbered like the room server's.
enum GenderType {
    woman_type = 0,
    man_type = 1
};

// A user's manage level in a room, numbered like the room server's: guest,
// the room's levels up to the owner, and the two government levels.
enum ManagerLevel_e {
    manage_level_null = 0,
    manage_level_vip = 1,
    manage_level_r = 2,
    manage_level_ca = 3,
    manage_level_ma = 4,
    manage_level_vp = 5,
    manage_level_ow = 6,
    government_inspector = 7,
    government_supervisor = 8
};

// The data library's anchor type (SHOW_USER_INFO::m_nAnchorType).
enum AuchorType {
    auchor_none = 0,
    auchor_default = 1,
    auchor_star = 2,
    auchor_gold_star = 3
};

// A room user's talk state (SHOW_USER_INFO::m_nTalkType), numbered like the
// room server's icon states.
enum enum_user_talk_type {
    state_null = 0,
    state_net_speed = 1,
    state_up_mic = 2,
    state_forbid_speed = 3,
    state_forbid_input = 4,
    state_reject_chat = 5,
    state_reject_speed = 6,
    state_reject_voice = 7,
    state_link_mic_master = 8,
    state_link_mic_slave = 9
};
