#pragma once

// Tables from a received frame's command id to its handler. Each handler file
// registers its own rows with a namespace-scope Registration object, so a
// new answer, push or room decoder joins the dispatch without editing any
// central switch:
//
//     namespace {
//     const kora::dispatch::Registration kRows{
//         {kora::dispatch::Table::Answer, 0x4105, &HandleGetFriendIdListResponse},
//     };
//     }
//
// Rows are collected while the library's objects are initialised at load and
// looked up (sorted, read-only) once frames arrive.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kora {
class CKoraSocket;
class NotifyGate;
} // namespace kora

namespace kora::dispatch {

enum class Table : std::uint8_t
{
    Push,   // instant-messaging frames of kind 1 or 9
    Answer, // instant-messaging frames of kind 2
    Room,   // room-server answers (0x3001..0x3FFF), any kind
};

// What a handler works with besides the frame.
struct Context
{
    NotifyGate& notify;      // the receiver (call it through the gate only)
    CKoraSocket& connection; // the connection that received the frame
    // The number of the login that connection was opened for (0: the login
    // under way): a login's answers act on the connections only while it
    // has not been replaced.
    std::uint64_t login = 0;
};

// Takes the received frame (header at 0, body at 24); 1 when it made its
// callback, 0 when the body did not parse (the dispatcher passes it on).
using Handler = int (*)(const Context& context, const char* frame);

struct Entry
{
    Table table;
    std::uint16_t commandId;
    Handler handler;
};

class Registration
{
public:
    Registration(std::initializer_list<Entry> rows);
};

// The handler for a command in a table, or null.
Handler findHandler(Table table, std::uint16_t commandId);

// Every registered row in table and command order, and the rows that repeat
// an earlier (table, command) pair (the earlier one wins). Tests use these.
std::vector<Entry> registeredEntries();
std::vector<Entry> duplicateEntries();

} // namespace kora::dispatch
