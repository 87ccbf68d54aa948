/*
 * Turns a network record into a CALLBACK_DATA that owns what its pointers lead to, and frees those
 * copies once. A table built at compile time gives each type code its record size and up to two
 * pointer members. Building copies the record's bytes whole, then swaps each such pointer for a
 * heap copy. From then on the type code doubles as the ownership mark: moving an object sets the
 * source's code to 0, and freeing does nothing for code 0.
 */
#include "show/ShowCallbackTypes.h"

#include "managers/BoundedCopy.h"

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <utility>

namespace showcallback {
namespace {

template <int Type>
constexpr CallbackTypeInfo makeInfo()
{
    using Traits = RoomCallbackTraits<Type>;
    static_assert(sizeof(typename Traits::Record) <= CALLBACK_DATA::kRecordAreaSize,
                  "every record fits the record area");
    return CallbackTypeInfo{Type, sizeof(typename Traits::Record), Traits::kKey,
                            Traits::kExtraOne, Traits::pieces()};
}

template <int... Types>
constexpr std::array<CallbackTypeInfo, sizeof...(Types)> makeTable(
    std::integer_sequence<int, Types...>)
{
    // The sequence runs from 0 to 76, so the +1 yields codes 1 to 77 and code n sits at index n -
    // 1.
    return {makeInfo<Types + 1>()...};
}

constexpr auto kTable = makeTable(std::make_integer_sequence<int, CALLBACK_DATA::kLastType>());

// Relaxed order is enough, as this is only a count and no other data is published through it.
std::atomic<long> g_liveCopies{0};

// Fields of the record area are read and written as bytes: the records are
// packed, so a pointer or a count may sit at any offset.
template <typename T>
T readField(const unsigned char* area, std::size_t offset)
{
    T value;
    std::memcpy(&value, area + offset, sizeof(T));
    return value;
}

template <typename T>
void writeField(unsigned char* area, std::size_t offset, T value)
{
    std::memcpy(area + offset, &value, sizeof(T));
}

// A new buffer owned by the record area from now on.
unsigned char* newCopy(const void* source, std::size_t bytes, std::size_t zeroTail)
{
    // zeroTail is 0 for lists and 1 for texts, whose extra byte becomes the closing NUL.
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[bytes + zeroTail]);
    if (bytes > 0) {
        std::memcpy(buffer.get(), source, bytes);
    }
    std::memset(buffer.get() + bytes, 0, zeroTail);
    g_liveCopies.fetch_add(1, std::memory_order_relaxed);
    return buffer.release();
}

// Reads the source pointer out of the area before overwriting it there, since the area holds the
// only address this function is given.
void copyPiece(const Piece& piece, unsigned char* area)
{
    const auto* source = readField<const unsigned char*>(area, piece.pointerOffset);
    switch (piece.kind) {
    case PieceKind::None:
        return;
    case PieceKind::List: {
        const std::uint32_t raw = readField<std::uint32_t>(area, piece.countOffset);
        // The 64-bit count holds both readings: 0xFFFFFFFF is -1 in a signed field, which counts
        // as empty below, and 4294967295 in an unsigned one.
        std::int64_t count = piece.countSigned ? std::int64_t{static_cast<std::int32_t>(raw)}
                                               : std::int64_t{raw};
        if (!source || count <= 0) {
            // A list without entries reads as count 0 and a null pointer, so a
            // handler never walks a count over a missing array.
            writeField<const unsigned char*>(area, piece.pointerOffset, nullptr);
            writeField<std::uint32_t>(area, piece.countOffset, 0);
            return;
        }
        const std::size_t bytes = static_cast<std::size_t>(count) * piece.elementSize;
        writeField<const unsigned char*>(area, piece.pointerOffset, newCopy(source, bytes, 0));
        return;
    }
    case PieceKind::Text: {
        std::uint32_t length = readField<std::uint32_t>(area, piece.countOffset);
        if (!source) {
            length = 0;
            writeField<std::uint32_t>(area, piece.countOffset, 0);
        }
        // A null source still gets a one-byte buffer holding just the NUL, so a handler reads an
        // empty text and not a null pointer.
        writeField<const unsigned char*>(area, piece.pointerOffset, newCopy(source, length, 1));
        return;
    }
    case PieceKind::TextToNul: {
        // The record has no length member for this kind, so the source must end in a NUL, and no
        // count is written back.
        const std::size_t length =
            source ? std::strlen(reinterpret_cast<const char*>(source)) : 0;
        writeField<const unsigned char*>(area, piece.pointerOffset, newCopy(source, length, 1));
        return;
    }
    }
}

// Undoes copyPiece for one member. Writing null afterwards makes a second call on the same area do
// nothing. It may run only on an area whose pointers came from newCopy.
void freePiece(const Piece& piece, unsigned char* area) noexcept
{
    if (piece.kind == PieceKind::None) {
        return;
    }
    auto* copy = readField<unsigned char*>(area, piece.pointerOffset);
    if (copy) {
        delete[] copy;
        g_liveCopies.fetch_sub(1, std::memory_order_relaxed);
        writeField<unsigned char*>(area, piece.pointerOffset, nullptr);
    }
}

} // namespace

const CallbackTypeInfo* callbackTypeInfo(int type)
{
    // The range check must come before the index: code 0, which empty and moved-from objects
    // carry, would otherwise wrap to a huge index.
    if (type < CALLBACK_DATA::kFirstType || type > CALLBACK_DATA::kLastType) {
        return nullptr;
    }
    return &kTable[static_cast<std::size_t>(type - 1)];
}

} // namespace showcallback

// Writes the private fields of a CALLBACK_DATA; only the builder below
// creates objects that own heap copies.
struct CallbackDataBuilder
{
    static CALLBACK_DATA build(const showcallback::CallbackTypeInfo& info, const void* record,
                               int error, const char* text)
    {
        CALLBACK_DATA data;
        // Copies the library's pointers along with the other fields; the two copyPiece calls then
        // replace those the table names.
        std::memcpy(data.m_data, record, info.recordSize);
        data.m_nType = info.type; // from here on the object frees what is copied
        showcallback::copyPiece(info.pieces.first, data.m_data);
        showcallback::copyPiece(info.pieces.second, data.m_data);
        data.m_nError = error;
        // For a null text the buffer stays as the constructor zeroed it, which is the empty
        // string.
        if (text) {
            detail::copyBounded(data.m_szText, text);
        }
        return data;
    }

    static void free(CALLBACK_DATA& data) noexcept
    {
        // Code 0 has no table row, so an object without copies is skipped here, whatever bytes its
        // area still holds.
        if (const auto* info = showcallback::callbackTypeInfo(data.m_nType)) {
            showcallback::freePiece(info->pieces.first, data.m_data);
            showcallback::freePiece(info->pieces.second, data.m_data);
        }
        data.m_nType = 0;
    }
};

namespace showcallback::detail {

CALLBACK_DATA makeCallbackDataRaw(int type, const void* record, std::size_t recordSize,
                                  int error, const char* text)
{
    const CallbackTypeInfo* info = callbackTypeInfo(type);
    // build reads info->recordSize bytes from record, so a different size must be turned away
    // first. The result then has code 0, which QCallbackThread drops without calling its handler.
    if (!info || !record || recordSize != info->recordSize) {
        return CALLBACK_DATA();
    }
    return CallbackDataBuilder::build(*info, record, error, text);
}

long liveHeapCopies()
{
    return g_liveCopies.load(std::memory_order_relaxed);
}

} // namespace showcallback::detail

CALLBACK_DATA::CALLBACK_DATA()
    : m_nType(0), m_data{}, m_nError(0), m_szText{}
{
}

CALLBACK_DATA::~CALLBACK_DATA()
{
    freeCopies();
}

CALLBACK_DATA::CALLBACK_DATA(CALLBACK_DATA&& other) noexcept
    : m_nType(other.m_nType), m_nError(other.m_nError)
{
    std::memcpy(m_data, other.m_data, sizeof(m_data));
    std::memcpy(m_szText, other.m_szText, sizeof(m_szText));
    // Both areas now hold the same pointers. Without this reset both destructors would free them.
    other.m_nType = 0; // the heap copies moved with the area
}

CALLBACK_DATA& CALLBACK_DATA::operator=(CALLBACK_DATA&& other) noexcept
{
    // Moving an object onto itself would otherwise free its copies and set its code to 0.
    if (this != &other) {
        // Must come before the memcpy, because the old area holds the only addresses of the old
        // copies.
        freeCopies();
        m_nType = other.m_nType;
        m_nError = other.m_nError;
        std::memcpy(m_data, other.m_data, sizeof(m_data));
        std::memcpy(m_szText, other.m_szText, sizeof(m_szText));
        other.m_nType = 0;
    }
    return *this;
}

void CALLBACK_DATA::freeCopies() noexcept
{
    CallbackDataBuilder::free(*this);
}
