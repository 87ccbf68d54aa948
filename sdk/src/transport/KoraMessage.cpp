/*
 * Allocates a frame's buffer and records its size, both at least one byte.
 */
#include "transport/KoraMessage.h"

namespace kora {

KoraMessage::KoraMessage(std::int32_t size)
    : m_buffer(new char[size > 0 ? static_cast<std::size_t>(size) : 1u]),
      m_size(size > 0 ? size : 1)
{}

} // namespace kora
