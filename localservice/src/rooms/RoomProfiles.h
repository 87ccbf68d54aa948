#pragma once

// How the room server describes users and rooms: the profile messages built
// from the seed, and the room-wide notices that follow a change of who is in
// a room.

#include "state/ServiceState.h"

#include "roomserver-v1.74.pb.h"

#include <cstdint>
#include <string>

namespace kora::localservice {

// Message types of the room notifications (inside downlink group messages).
namespace RoomNotice {
constexpr std::uint32_t UserOnline = 2000;
constexpr std::uint32_t OnlineUserCount = 2001;
constexpr std::uint32_t SupportingTeam = 2002;
constexpr std::uint32_t SendFlower = 2003;
constexpr std::uint32_t ClickHeart = 2004;
constexpr std::uint32_t SetChannelInfo = 2005;
constexpr std::uint32_t ControlMic = 2006;
constexpr std::uint32_t MicControlMenu = 2007;
constexpr std::uint32_t SendGift = 2008;
constexpr std::uint32_t ExitChannel = 2009;
constexpr std::uint32_t SubscribeLiveCount = 2010;
constexpr std::uint32_t SetChannelBaseInfo = 2011;
constexpr std::uint32_t SetChannelManager = 2012;
constexpr std::uint32_t SetChannelBroadcast = 2013;
constexpr std::uint32_t SetChannelBlackUser = 2014;
constexpr std::uint32_t ExpendTopUserChange = 2016;
constexpr std::uint32_t SetUserInfo = 2017;
constexpr std::uint32_t SetAnchorInfo = 2018;
constexpr std::uint32_t KickChannelUser = 2019;
constexpr std::uint32_t ChangeSupportingTeam = 2020;
constexpr std::uint32_t SetBroadcast = 2022;
constexpr std::uint32_t ChannelManageUserInfo = 2026;
constexpr std::uint32_t VoiceUserChanged = 2027;
constexpr std::uint32_t ShoutTrumpet = 2028;
constexpr std::uint32_t AnchorMicStarted = 2030;
constexpr std::uint32_t SetNoble = 2031;
constexpr std::uint32_t RenewNoble = 2032;
constexpr std::uint32_t LiveStarted = 2033;
constexpr std::uint32_t SetChannelLimitUser = 2034;
constexpr std::uint32_t ChannelWriteLimit = 2035;
constexpr std::uint32_t UserUpdateBaseInfo = 2038;
constexpr std::uint32_t UserUpdateCar = 2039;
} // namespace RoomNotice

// The user's manage level in the room (0 when the room lists none).
std::uint32_t manageLevel(const SeedRoom& room, std::uint64_t userId);

// A user as a member of `room` (the room may be null: no room-specific data).
roomserver::user_info roomUserInfo(const SeedUser& user, const SeedRoom* room);

// The room's settings text: a JSON object with "ChannelInfo", the welcome
// text, the set-up and the manager list.
// `setupJson`, when not empty, is the stored "channelsetup" object that a
// manager set.
std::string channelSettingsJson(const SeedRoom& room, const std::string& setupJson = {});

// Stores `changed` as the user's profile, takes it into the world and tells
// whom it concerns: the room the user sits in (2017 with the whole room
// profile and 2038 with the base information) and the rooms the user is the
// anchor of (2018). Every profile change goes through here (the access
// requests and the web API alike). Throws StoreError, changing nothing.
void saveAndAnnounceProfile(ServiceState& state, const SeedUser& changed);

// A user became a noble of `level` (or renewed it, `renewed`), or chose a
// car: stored with the profile and told to the user's room (2031/2032, 2039).
// For the web API's purchase pages, which are where these change.
void saveAndAnnounceNoble(ServiceState& state, std::uint64_t userId, std::uint32_t level,
                          bool renewed);
void announceCar(ServiceState& state, std::uint64_t userId, std::uint64_t carTypeId);

// Notices to the room: `user` came in (to everyone else) and the new count
// (to everyone).
void announceEntry(ServiceState& state, const SeedRoom& room, const SeedUser& user);
// `session`'s user leaves its room (taken out of it here): a close notice to
// the others and the new count. `byOperator` is the user who caused it (the
// user itself when leaving), `closeType` a close_type code.
void leaveRoom(ServiceState& state, Session& session, std::uint64_t byOperator,
               roomserver::close_type closeType);

} // namespace kora::localservice
