#pragma once

// What a user of a manage level may do in a room, read from the same rights
// table the service gives its clients (the "AllVest" part of the level
// document), so that the service refuses exactly what the clients do not
// offer. As the clients read it, the entry at position i of "Vest" is manage
// level i, and a level holds its own codes and those of every level listed
// before it. A table that does not parse grants nothing.

#include <json/value.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kora::localservice {

// The right codes the service checks.
enum class Right : std::uint32_t
{
    OnlineUsers = 10003,    // the room's audience list
    ReportChannel = 10008,  // report the room
    SetManageLevel = 30000, // change another user's manage level
    ForbidTalk = 30002,     // bar a user from speaking
    ForbidTyping = 30003,   // bar a user from typing
    Kick = 30004,           // put a user out of the room
    BlackList = 30005,      // put a user on the room's black list
    AddToQueue = 30011,     // put a user of the room into the microphone queue
    Broadcast = 30016,      // send a channel broadcast
    TypingSettings = 30017, // the room's typing limit
    EditNotice = 40000,     // the room's notice
};

class RightsTable
{
public:
    explicit RightsTable(const std::string& tableJson);

    bool grants(std::uint32_t manageLevel, Right right) const;

    // The codes of one entry's "functionlist": a JSON list of texts inside a
    // text ("[\"10003\"]") or a comma list ("10003,10002").
    static std::vector<std::uint32_t> codesOf(const Json::Value& entry);

private:
    std::map<std::uint32_t, std::set<std::uint32_t>> m_levels;
};

} // namespace kora::localservice
