#pragma once

// The request operations of the client's network library, one entry each,
// with the command it sends, the connection it travels on and who answers
// it here. An operation whose answer never comes by design would say so in
// its entry; today every operation is answered.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kora::localservice {

enum class Server { Access, MessageTransfer };

// Who answers an operation.
enum class Answerer {
    Im,             // ImQueries (access connection)
    Room,           // RoomService (access connection)
    MessageTransfer, // MtsProtocol
    NoAnswerByDesign,
};

struct Operation
{
    int slot;              // the operation's place in the request interface
    const char* name;      // its name there
    std::uint16_t command; // command id of its frame
    Server server;
    Answerer answerer;
};

// The 104 request operations (slots 6 to 109), in slot order.
const std::array<Operation, 104>& operations();

// Checks the table against what the three answerers serve: returns one line
// per operation mapped to an answerer that does not serve its command.
std::vector<std::string> checkOperations(const std::vector<std::uint16_t>& imCommands,
                                         const std::vector<std::uint16_t>& roomCommands,
                                         const std::vector<std::uint16_t>& transferCommands);

} // namespace kora::localservice
