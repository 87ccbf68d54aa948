#pragma once

#include <cstdint>
#include <memory>

namespace kora {

// One received frame in one buffer: header at offset 0, body at 24.
class KoraMessage
{
public:
    // A size of 0 or less still allocates one byte. The buffer is not cleared.
    explicit KoraMessage(std::int32_t size);

    char* GetBuffer() const { return m_buffer.get(); }
    std::int32_t size() const { return m_size; }
    // The number of the login that the frame's connection was opened for.
    std::uint64_t login() const { return m_login; }
    void setLogin(std::uint64_t login) { m_login = login; }

private:
    std::unique_ptr<char[]> m_buffer;
    std::int32_t m_size;
    std::uint64_t m_login = 0;
};

} // namespace kora
