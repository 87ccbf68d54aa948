#pragma once

// The arrays that one decoded frame hands to its callback. A decoder takes
// every list array of its record from one store, which frees them all (inner
// arrays first) when the decoder returns, also when anything on the way
// throws. The store also bounds what one frame can make the library allocate:
// the count of a list follows the parsed message, and a small body can hold
// many tiny elements whose records are large. Past the budget the store
// refuses, and the decoder treats the frame as unparsable.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace kora::dispatch::room {

class ListStore
{
public:
    // At most this many bytes of list arrays for the records of one frame.
    static constexpr std::size_t kBudgetBytes = std::size_t{64} << 20;

    ListStore() = default;
    ~ListStore();
    ListStore(const ListStore&) = delete;
    ListStore& operator=(const ListStore&) = delete;

    // A zero-filled array of `count` elements, owned by the store; null for a
    // count of 0, and null (with exceeded() set) when the array would take the
    // frame past its budget.
    template <typename T> T* allocate(int count)
    {
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                      "list elements are plain records");
        if (count <= 0 || m_exceeded) {
            return nullptr;
        }
        const std::size_t n = static_cast<std::size_t>(count);
        if (n > (kBudgetBytes - m_bytes) / sizeof(T)) {
            m_exceeded = true;
            return nullptr;
        }
        std::unique_ptr<T[]> array(new T[n]());
        T* raw = array.get();
        keep(raw, n * sizeof(T), [](void* p) { delete[] static_cast<T*>(p); });
        array.release();
        return raw;
    }

    // True once an allocation was refused: the frame must not be delivered.
    bool exceeded() const { return m_exceeded; }
    std::size_t bytes() const { return m_bytes; }

private:
    struct Owned
    {
        void* pointer;
        void (*release)(void*);
        std::size_t bytes;
    };
    void keep(void* pointer, std::size_t bytes, void (*release)(void*));

    std::vector<Owned> m_owned;
    std::size_t m_bytes = 0;
    bool m_exceeded = false;
};

namespace detail {
// Bytes of list arrays alive in all stores at this moment (0 between frames).
// Lets tests see that nothing outlives its frame.
std::int64_t liveListBytes();
} // namespace detail

} // namespace kora::dispatch::room
