// Writes the seed corpus of a fuzz target into a folder, one file per input:
//     fuzz_seeds frame_dispatch <folder>
// The frames are those of the dispatch tests (ImDispatchVectors.h), every
// room answer and notification with all its fields set (RoomDispatchVectors.h),
// plus a header-only frame for every command that has a handler.

#include "ImDispatchVectors.h"
#include "RoomDispatchVectors.h"
#include "dispatch/HandlerRegistry.h"
#include "transport/PacketHeader.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using namespace kora;

constexpr char kAccess = 0;
constexpr char kTransmit = 1;

std::string frame(char connection, std::uint16_t commandId, std::uint8_t kind, std::uint16_t status,
                  const std::string& body)
{
    PacketHeader header{};
    header.magic[0] = 'K';
    header.magic[1] = 'R';
    header.fixed2 = 1;
    header.fixed3 = 1;
    header.bodyLength = static_cast<std::uint32_t>(body.size());
    header.kind = kind;
    header.fixed9 = 2;
    header.commandId = commandId;
    header.fixed12 = 4;
    header.status = status;
    header.sequence = 1;
    std::string bytes(1, connection);
    bytes.append(reinterpret_cast<const char*>(&header), kHeaderSize);
    return bytes + body;
}

// Message-transfer commands arrive on the message-transfer connection.
char connectionOf(std::uint16_t commandId)
{
    return (commandId & 0xFF00) == 0x4100 || (commandId & 0xF000) == 0x3000 ? kAccess : kTransmit;
}

class Writer
{
public:
    explicit Writer(std::string folder) : m_folder(std::move(folder)) {}
    bool write(const std::string& input)
    {
        char name[64];
        std::snprintf(name, sizeof name, "/seed-%04d", m_count++);
        std::ofstream out(m_folder + name, std::ios::binary);
        out.write(input.data(), static_cast<std::streamsize>(input.size()));
        return static_cast<bool>(out);
    }
    int count() const { return m_count; }

private:
    std::string m_folder;
    int m_count = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "frame_dispatch") != 0) {
        std::fprintf(stderr, "usage: %s frame_dispatch <folder>\n", argv[0]);
        return 2;
    }
    Writer writer(argv[2]);
    bool ok = true;
    for (const test::ImVector& vector : test::imVectors()) {
        const std::uint8_t kind = vector.push ? FrameKind::Push : FrameKind::Answer;
        ok = writer.write(
                 frame(connectionOf(vector.commandId), vector.commandId, kind, 200, vector.body)) &&
             ok;
    }
    for (const test::GroupVector& vector : test::groupVectors()) {
        ok = writer.write(frame(kTransmit, 0x4224, FrameKind::Push, 200,
                                test::vectors::groupMessage(vector.type, vector.text))) &&
             ok;
    }
    for (const roomtest::RoomAnswerMessage& room : roomtest::kRoomAnswerMessages) {
        ok = writer.write(frame(kAccess, room.command, FrameKind::Answer, 200,
                                roomtest::goldenBody(room.message, 2))) &&
             ok;
    }
    for (const roomtest::RoomNotifyMessage& room : roomtest::kRoomNotifyMessages) {
        ok = writer.write(frame(kTransmit, 0x4224, FrameKind::Push, 200,
                                test::vectors::groupMessage(room.type,
                                                            roomtest::goldenBody(room.message, 2)))) &&
             ok;
    }
    for (const dispatch::Entry& entry : dispatch::registeredEntries()) {
        const std::uint8_t kind =
            entry.table == dispatch::Table::Push ? FrameKind::Push : FrameKind::Answer;
        ok = writer.write(frame(connectionOf(entry.commandId), entry.commandId, kind, 200, "")) &&
             ok;
        ok = writer.write(frame(connectionOf(entry.commandId), entry.commandId, kind, 404, "")) &&
             ok;
    }
    std::printf("%d seeds written to %s\n", writer.count(), argv[2]);
    return ok ? 0 : 1;
}
