#pragma once

// What every thread writes to std::cerr while a capture lives, kept instead
// of shown, so that a test can count the lines a service wrote and wait for
// one that is still to come. StderrCapture keeps what is written to the
// process's standard error by any means (a library's own fprintf too).

#include <cstdio>
#include <mutex>
#include <streambuf>
#include <string>

namespace kora::localservice::test {

// How many lines of `text` contain `part` (every line for an empty one).
std::size_t linesWith(const std::string& text, const std::string& part);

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

class StderrCapture
{
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string text() const;
    std::size_t linesWith(const std::string& part) const;
    std::size_t lines() const;

private:
    std::FILE* m_file = nullptr; // where descriptor 2 writes meanwhile
    int m_saved = -1;            // descriptor 2 as it was
};

} // namespace kora::localservice::test
