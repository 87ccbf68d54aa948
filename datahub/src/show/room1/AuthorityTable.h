#pragma once

// The rights table as the room server sends it (a JSON text with the groups
// "AllVest", "AllVip", "AllNoble" and "AllAnchor"), turned into the map of
// grade class -> level -> right codes that ShowDataManager::HasAuthority
// searches. Both the control-global answer and the server's change
// notification carry the same text.

#include <QList>
#include <QMap>

namespace room1::detail {

using AuthorityTable = QMap<int, QMap<int, QList<int>>>;

// Builds the table from a NUL-terminated UTF-8 text (null reads as empty).
// A text that is no JSON object gives an empty table; a group whose array is
// missing leaves its class out. Within a group each level holds its own codes
// and those of every entry before it in the array, as the server lists the
// levels from the lowest up.
AuthorityTable parseAuthorityTable(const char* json);

} // namespace room1::detail
