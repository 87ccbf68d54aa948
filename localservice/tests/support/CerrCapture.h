#pragma once

// What every thread writes to std::cerr while a capture lives, kept instead
// of shown, so that a test can count the lines a service wrote and wait for
// one that is still to come.

#include <mutex>
#include <streambuf>
#include <string>

namespace kora::localservice::test {

class CerrCapture
{
public:
    CerrCapture();
    ~CerrCapture();
    CerrCapture(const CerrCapture&) = delete;
    CerrCapture& operator=(const CerrCapture&) = delete;

    std::string text() const;
    // How many captured lines contain `part`.
    std::size_t linesWith(const std::string& part) const;
    // Every captured line.
    std::size_t lines() const;

private:
    class Buffer : public std::streambuf
    {
    public:
        std::string text() const;

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* data, std::streamsize size) override;

    private:
        mutable std::mutex m_mutex;
        std::string m_text;
    };

    Buffer m_buffer;
    std::streambuf* m_previous = nullptr;
};

} // namespace kora::localservice::test
