#pragma once

// The audio/video device lists, read on a thread of their own: starting the
// media engine and asking it for its cameras, microphones and speakers takes
// tens to hundreds of milliseconds, which the login window does not wait for.
// The lists are handed over whole, once the thread is done: through the
// `listed` signal on the owner's thread, or at once to whoever asks earlier
// (lists() waits for the thread). Nobody ever sees a list being filled.

#include <QObject>
#include <QStringList>

#include <functional>
#include <future>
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

    explicit DeviceListing(QObject* parent = nullptr);
    // Waits for the thread, so that nothing of it outlives the object.
    ~DeviceListing() override;

    // Starts the thread; a second call does nothing.
    void start(Lister lister);
    bool isStarted() const { return m_thread.joinable() || m_taken; }
    // The lists, whole: waits for the thread while it runs. Nothing when
    // there is no media engine or the listing was never started. Called on
    // the owner's thread only.
    const std::optional<DeviceLists>& lists();

signals:
    // On the owner's thread, once the thread is done and lists() answers at
    // once.
    void listed();

private:
    std::promise<std::optional<DeviceLists>> m_promise;
    std::future<std::optional<DeviceLists>> m_future;
    std::thread m_thread;
    std::optional<DeviceLists> m_lists;
    bool m_taken = false;
};

} // namespace lumo
