#pragma once

// One room answer or room notification on its way from the network library's
// thread to its handler in the room data manager.
//
// The network library frees a record, its lists and its texts as soon as its
// callback returns, so the callback receiver copies the record whole into the
// record area and replaces every pointer of the copy by a pointer to a heap
// copy of what it pointed to. The heap copies belong to the CALLBACK_DATA that
// holds them: they are freed exactly once, when that object is destroyed. A
// CALLBACK_DATA is therefore moved, never copied; a moved-from object is empty
// (type 0) and frees nothing.
//
// Objects are built only by detail::makeCallbackData (ShowCallbackTypes.h),
// which knows, for each type code, the record's size and its pointer members.

#include "DataHubExport.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

struct DATAHUB_EXPORT CALLBACK_DATA
{
    static constexpr std::size_t kRecordAreaSize = 20480;
    static constexpr std::size_t kTextSize = 1024;
    static constexpr int kFirstType = 1;
    static constexpr int kLastType = 77;

    // Every byte zero: type 0, an empty record area, error 0, empty text.
    CALLBACK_DATA();
    ~CALLBACK_DATA();
    CALLBACK_DATA(CALLBACK_DATA&& other) noexcept;
    CALLBACK_DATA& operator=(CALLBACK_DATA&& other) noexcept;
    CALLBACK_DATA(const CALLBACK_DATA&) = delete;
    CALLBACK_DATA& operator=(const CALLBACK_DATA&) = delete;

    // Type code 1 to 77 (0: empty).
    int type() const { return m_nType; }
    // The answer's error flag (0, or -1 when the server's status was not 200),
    // or the status integer passed with a notification.
    int error() const { return m_nError; }
    // The error text passed with the callback, NUL-terminated; empty when the
    // callback passed none.
    const char* text() const { return m_szText; }

    // The record area read as a record of type T (the record type of this
    // object's type code). Its pointers point to this object's heap copies,
    // valid while this object lives.
    template <typename T>
    T record() const
    {
        static_assert(std::is_trivially_copyable_v<T>, "records are plain");
        static_assert(sizeof(T) <= kRecordAreaSize, "every record fits the area");
        T value;
        std::memcpy(static_cast<void*>(&value), m_data, sizeof(T));
        return value;
    }

private:
    friend struct CallbackDataBuilder;
    void freeCopies() noexcept;

    int m_nType;
    alignas(8) unsigned char m_data[kRecordAreaSize];
    int m_nError;
    char m_szText[kTextSize];

    // Kept for the tests, which reach them through CallbackDataTestAccess.
    friend struct CallbackDataTestAccess;
    // The raw record area (tests compare bytes).
    const unsigned char* recordBytes() const { return m_data; }
};
