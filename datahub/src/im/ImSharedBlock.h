#pragma once

// Heap copies of received lists that travel in a signal as a raw pointer
// (the history answers and the group manager list). Such a copy has one
// owner at every moment: the data library. It is reference-counted, and the
// references are taken by whoever holds the pointer for later:
//
// - the manager that emits holds one reference for the duration of the emit,
//   so a directly connected receiver reads it during its call;
// - Qt's meta-type system holds one for each copy of the pointer it makes:
//   every queued delivery (until the receiver's slot has returned), every
//   QVariant and every QSignalSpy record.
//
// The block is freed when the last reference goes: at once when nothing is
// connected, after the last queued receiver when several are. Receivers read
// the block during their slot and never free it.
//
// Pointers that were not made here (a caller's own record) pass through the
// meta-type system unchanged and are never freed by it.

#include <cstddef>

namespace detail {

class SharedBlock
{
public:
    // A zero-filled block of `size` bytes (at least one), holding the
    // creator's reference.
    explicit SharedBlock(std::size_t size);
    ~SharedBlock(); // drops the creator's reference
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;

    char* data() const { return m_data; }
    std::size_t size() const { return m_size; }

    template <typename T> T* as() const { return reinterpret_cast<T*>(m_data); }

private:
    char* m_data = nullptr;
    std::size_t m_size = 0;
};

// References held on a block made here; 0 for any other pointer and for a
// block that has been freed.
int sharedBlockReferences(const void* block);

// Registers the pointer types that carry shared blocks with Qt's meta-type
// system; done once when the library is loaded, before any other code can
// register them with plain pointer semantics. Returns whether the
// registration holds (false when another registration came first).
bool registerSharedBlockTypes();

} // namespace detail
