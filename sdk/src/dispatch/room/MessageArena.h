#pragma once

// Where a decoder parses its message: an arena whose first block lives on the
// decoder's stack, so that a typical room message (its strings and nested
// messages) is parsed without a heap allocation, and everything the parse
// made is released at once when the decoder returns.

#include <google/protobuf/arena.h>

#include <climits>
#include <cstddef>
#include <cstdint>

namespace kora::dispatch::room {

class MessageArena
{
public:
    static constexpr std::size_t kStackBytes = 8192;

    MessageArena() : m_arena(options(m_block)) {}
    MessageArena(const MessageArena&) = delete;
    MessageArena& operator=(const MessageArena&) = delete;

    // A message of type M owned by the arena, parsed completely from the
    // bytes (every required field present, every byte consumed); null when
    // the bytes do not parse.
    template <typename M> const M* parse(const char* data, std::uint32_t length)
    {
        if (length > static_cast<std::uint32_t>(INT_MAX)) {
            return nullptr;
        }
        M* message = google::protobuf::Arena::CreateMessage<M>(&m_arena);
        return message->ParseFromArray(data, static_cast<int>(length)) ? message : nullptr;
    }

private:
    static google::protobuf::ArenaOptions options(char* block)
    {
        google::protobuf::ArenaOptions o;
        o.initial_block = block;
        o.initial_block_size = kStackBytes;
        return o;
    }

    alignas(std::max_align_t) char m_block[kStackBytes];
    google::protobuf::Arena m_arena;
};

} // namespace kora::dispatch::room
