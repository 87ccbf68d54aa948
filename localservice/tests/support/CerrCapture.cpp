/*
 * Redirects error output in two ways so that a test can read it back. CerrCapture swaps the stream
 * buffer of std::cerr for one in memory, while StderrCapture points descriptor 2 at a temporary
 * file. The line counts work on the text() of either. Each destructor puts back what its
 * constructor found, so overlapping captures must end in reverse order.
 */
#include "CerrCapture.h"

#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <sstream>
#include <stdexcept>

namespace kora::localservice::test {

std::size_t CapturedText::linesWith(const std::string& part) const
{
    std::istringstream in(text());
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);) {
        // An empty part is found at position 0 of any line, which is how lines() counts them all.
        count += line.find(part) != std::string::npos;
    }
    return count;
}

std::size_t CapturedText::lines() const
{
    return linesWith(std::string());
}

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

std::string CerrCapture::Buffer::text() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_text;
}

// The buffer sets up no put area, so single characters arrive here one by one.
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
    // One lock for the whole block keeps it in one piece among the writes of other threads.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_text.append(data, static_cast<std::size_t>(size));
    return size;
}

StderrCapture::StderrCapture()
    : m_file(std::tmpfile())
{
    // What was written before the capture must still reach the old destination.
    std::cerr.flush();
    std::fflush(stderr);
    m_saved = ::dup(STDERR_FILENO);
    // Appended whatever the offset: the capture reads without moving it.
    if (!m_file || m_saved < 0 || ::fcntl(::fileno(m_file), F_SETFL, O_APPEND) != 0
        || ::dup2(::fileno(m_file), STDERR_FILENO) < 0) {
        throw std::runtime_error("standard error cannot be captured");
    }
}

StderrCapture::~StderrCapture()
{
    // Flushed while descriptor 2 is still the file, or pending text would come out on the restored
    // one.
    std::cerr.flush();
    std::fflush(stderr);
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
    std::fclose(m_file);
}

std::string StderrCapture::text() const
{
    std::cerr.flush();
    std::fflush(stderr);
    std::string text;
    char chunk[4096];
    // Reads at an explicit offset, the bytes gathered so far, until the end of the file or an
    // error.
    for (ssize_t n; (n = ::pread(::fileno(m_file), chunk, sizeof chunk,
                                 static_cast<off_t>(text.size()))) > 0;) {
        text.append(chunk, static_cast<std::size_t>(n));
    }
    return text;
}

} // namespace kora::localservice::test
