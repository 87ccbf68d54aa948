#pragma once

// One row of the operations tests: who sends which operation through the
// client's network library, the answer that must come back with its status,
// and what an observing user must receive because of it.

#include "LibraryUser.h"

#include <functional>
#include <ostream>
#include <string>

namespace kora::localservice::test {

struct OperationWorld
{
    LocalService& service;
    LibraryUser& asker;
    TestUser& observer;
};

// Where the observer hears about the operation.
enum class Heard { Nothing, RoomNotice, AccessPush, MtsPush };

struct OperationCase
{
    const char* name;       // the operation
    const char* asker;      // the library's user
    const char* observer;   // the raw user who watches
    bool inRoom;            // both enter room 1001 first
    std::function<void(OperationWorld&)> prepare; // may be empty
    std::function<int(OperationWorld&)> send;     // returns the sequence number
    const char* answer;     // the callback of the answer
    int status;             // the answer's frame status
    Heard heard;
    std::uint32_t what;     // message type or command id the observer gets
    bool matchSeq = true;   // false: the answer is a replayed push
};

// gtest names a case by its operation.
inline void PrintTo(const OperationCase& c, std::ostream* out)
{
    *out << c.name;
}

// Runs one case: asserts the answer (error flag and text for room answers,
// frame status for the others) and the observer's notice.
void runOperationCase(LocalService& service, const OperationCase& c);

} // namespace kora::localservice::test
