/*
 * Keeps a copy of each frame passed to ProcessPacket in a list under a mutex, which a test's
 * thread waits on and reads.
 */
#include "TestConnection.h"

namespace kora::test {

TestConnection::TestConnection() : CKoraSocket("test")
{
    SetIp("127.0.0.1");
}

TestConnection::~TestConnection()
{
    // Called here because the threads use this class's overrides and members, which are gone once
    // this destructor ends.
    Stop();
}

int TestConnection::Start()
{
    return startThreads(&TestConnection::receiveThread, "test threads started");
}

void TestConnection::receiveThread(void* self)
{
    static_cast<TestConnection*>(self)->receiveLoop();
}

int TestConnection::ProcessPacket(const char* frame, std::uint64_t /*login*/)
{
    const PacketHeader header = readHeader(frame);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The explicit length keeps zero bytes inside the frame.
        m_received.emplace_back(frame, kHeaderSize + header.bodyLength);
    }
    m_changed.notify_all();
    return 1;
}

std::vector<std::string> TestConnection::received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

bool TestConnection::waitForReceived(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Frames that came before the call count too; a time-out gives false.
    return m_changed.wait_for(lock, timeout, [&] { return m_received.size() >= count; });
}

void TestConnection::onReceiveFailing()
{
    // Calling an empty std::function would throw.
    if (whenReceiveFails) {
        whenReceiveFails();
    }
}

} // namespace kora::test
