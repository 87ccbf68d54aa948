#pragma once

// The audio/video device lists, read on a thread of their own: starting the
// media engine and asking it for its cameras, microphones and speakers takes
// tens to hundreds of milliseconds, which the login window does not wait for.
// The lists are handed over whole, once the thread is done: through the
// `listed` signal on the owner's thread, or to whoever asks earlier (lists()
// waits for the thread, for a bounded time). Nobody ever sees a list being
// filled.
//
// A device layer that never answers freezes neither the login nor the exit:
// every wait for the thread has a deadline. When it passes the asker goes on
// without lists (as without a media engine); lists that come later are still
// handed over (`listed`, and lists() answers). An owner that goes while the
// thread still lists waits at most kEndWaitMs for it, then leaves it to end
// on its own: the thread touches nothing of the owner, and what it posts for
// the owner goes with it.

#include <QObject>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace lumo {

// The device names the audio/video control reported.
struct DeviceLists
{
    QStringList cameras;
    QStringList microphones;
    QStringList speakers;
};

class DeviceListing : public QObject
{
    Q_OBJECT

public:
    // What the thread runs: the lists, or nothing when there is no media
    // engine. It must not wait for the owner's thread.
    using Lister = std::function<std::optional<DeviceLists>()>;

    // How long the owner's end waits for a thread that still lists, unless
    // an earlier lists() call has already waited its time in vain.
    static constexpr int kEndWaitMs = 2000;

    explicit DeviceListing(QObject* parent = nullptr);
    ~DeviceListing() override;

    // Starts the thread; a second call does nothing.
    void start(Lister lister);
    bool isStarted() const { return m_thread.joinable() || m_taken; }
    // The lists, whole: waits at most `timeoutMs` for the thread while it
    // runs. Nothing when there is no media engine, the listing was never
    // started, or the thread has not ended in time (timedOut() then says so;
    // a later call may still get them). Called on the owner's thread only.
    const std::optional<DeviceLists>& lists(int timeoutMs);
    // The last lists() call found the thread still listing at its deadline.
    bool timedOut() const { return m_timedOut; }

signals:
    // On the owner's thread, once the thread is done and lists() answers at
    // once.
    void listed();

private:
    struct Shared;

    // Runs on the owner's thread right before it begins to wait for the
    // thread (lists() or the end); tests hold the lister until then.
    std::function<void()> m_waitHook;

    std::shared_ptr<Shared> m_shared;
    std::future<std::optional<DeviceLists>> m_future;
    std::thread m_thread;
    std::optional<DeviceLists> m_lists;
    bool m_taken = false;
    bool m_timedOut = false;

    friend struct DeviceListingTestAccess;
};

} // namespace lumo
