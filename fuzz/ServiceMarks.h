#pragma once

// What the HTTP target's inputs write in place of a live login's user id
// and token (each mark as long as what it stands for, so that a body's
// announced length stays right); the seeds use them too.

namespace kora::fuzz {

constexpr char kUserMark[] = "@UID@";
constexpr char kTokenMark[] = "@@@@@@@@@@@@@@@@@@@@@@@@@TOKEN@@";
static_assert(sizeof kUserMark - 1 == 5, "as long as the user id");
static_assert(sizeof kTokenMark - 1 == 32, "as long as a token");

} // namespace kora::fuzz
