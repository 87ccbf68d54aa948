#pragma once

// Reading the network library's instant-messaging blocks. A block is a
// byte-packed record handed over as `const char*` and valid only during the
// callback; fields are read by copying the record (or one list element) into
// a local value, never through a pointer to a packed member.

#include <QString>

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

namespace detail {

// A copy of the record at the start of the block.
template <typename T> T readBlock(const char* block)
{
    static_assert(std::is_trivially_copyable<T>::value, "blocks are plain records");
    T value;
    std::memcpy(&value, block, sizeof(T));
    return value;
}

// The head of a list block: its bytes before the element array (the block
// may hold fewer bytes than the head type, which declares one element).
template <typename T> T readHead(const char* block, std::size_t listOffset)
{
    static_assert(std::is_trivially_copyable<T>::value, "blocks are plain records");
    T value{};
    std::memcpy(&value, block, listOffset < sizeof(T) ? listOffset : sizeof(T));
    return value;
}

// A copy of element `index` of a list whose elements start `offset` bytes
// into the block.
template <typename T> T readElement(const char* block, std::size_t offset, std::size_t index)
{
    return readBlock<T>(block + offset + index * sizeof(T));
}

// The first 32-bit field of a block: the result code of the status-only
// answers.
inline quint32 leadingCode(const char* block)
{
    return readBlock<quint32>(block);
}

// A zeroed request record with a trailing list of `count` entries, never
// shorter than the record type itself.
template <typename Record>
std::vector<char> listRecord(std::size_t listOffset, std::size_t count, std::size_t entrySize)
{
    const std::size_t needed = listOffset + count * entrySize;
    return std::vector<char>(needed > sizeof(Record) ? needed : sizeof(Record), '\0');
}

// A text field: its bytes up to the NUL, never past the array, as UTF-8.
template <std::size_t N> QString blockText(const char (&field)[N])
{
    return QString::fromUtf8(field, static_cast<int>(strnlen(field, N)));
}

} // namespace detail
