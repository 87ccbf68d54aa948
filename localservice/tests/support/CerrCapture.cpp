#include "CerrCapture.h"

#include <iostream>
#include <sstream>

namespace kora::localservice::test {

CerrCapture::CerrCapture()
{
    m_previous = std::cerr.rdbuf(&m_buffer);
}

CerrCapture::~CerrCapture()
{
    std::cerr.rdbuf(m_previous);
}

std::string CerrCapture::text() const
{
    return m_buffer.text();
}

std::size_t CerrCapture::linesWith(const std::string& part) const
{
    std::istringstream in(text());
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);) {
        count += line.find(part) != std::string::npos;
    }
    return count;
}

std::size_t CerrCapture::lines() const
{
    return linesWith(std::string());
}

std::string CerrCapture::Buffer::text() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_text;
}

CerrCapture::Buffer::int_type CerrCapture::Buffer::overflow(int_type c)
{
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text.push_back(traits_type::to_char_type(c));
    }
    return traits_type::not_eof(c);
}

std::streamsize CerrCapture::Buffer::xsputn(const char* data, std::streamsize size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_text.append(data, static_cast<std::size_t>(size));
    return size;
}

} // namespace kora::localservice::test
