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

// What a capture kept, and its lines counted.
class CapturedText
{
public:
    virtual ~CapturedText() = default;
    virtual std::string text() const = 0;
    // How many captured lines contain `part`.
    std::size_t linesWith(const std::string& part) const;
    // Every captured line.
    std::size_t lines() const;
};

class CerrCapture : public CapturedText
{
public:
    CerrCapture();
    ~CerrCapture() override;
    CerrCapture(const CerrCapture&) = delete;
    CerrCapture& operator=(const CerrCapture&) = delete;

    std::string text() const override;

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

class StderrCapture : public CapturedText
{
public:
    StderrCapture();
    ~StderrCapture() override;
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string text() const override;

private:
    std::FILE* m_file = nullptr; // where descriptor 2 writes meanwhile
    int m_saved = -1;            // descriptor 2 as it was
};

} // namespace kora::localservice::test
