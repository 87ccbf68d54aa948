#pragma once

// One command line read from standard input.

#include <QString>

namespace host {

enum class CommandKind
{
    None,  // an empty line
    Say,   // say <text>
    Pm,    // pm <user-id> <text>: a private line inside the room
    Im,    // im <user-id> <text>: a message to a friend, outside any room
    Gift,  // gift <gift-id> <count> [coin|bond]
    Enter, // enter <room-id>
    Leave, // leave
    Quit,  // quit
    Invalid
};

struct HostCommand
{
    CommandKind kind = CommandKind::None;
    QString text;     // say, pm, im
    quint64 id = 0;   // pm, im: the user; gift: the gift; enter: the room
    int count = 0;    // gift
    int currency = 0; // gift: 1 coins (the default), 3 bonds
    QString error;    // Invalid: why
};

// The longest chat text a message record carries, in UTF-8 bytes.
constexpr int kMaxChatBytes = 8192;
// The most gifts one request sends.
constexpr int kMaxGiftCount = 9999;
// The room server's currency codes.
constexpr int kCurrencyCoin = 1;
constexpr int kCurrencyBond = 3;

// Reads one line (without its line end). Words are separated by spaces or
// tabs; the text of say, pm and im is the rest of the line as typed.
HostCommand parseHostCommand(const QString& line);

} // namespace host
