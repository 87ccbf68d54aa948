#pragma once

// The picture downloads of one owner (a web request object, the room data
// manager), run on a download thread of their own so that the thread that
// reads replies or room notifications never waits for a picture host.
//
// A batch is a list of pictures and the announcement that needs them: the
// announcement runs on the download thread once every picture of the batch
// has been downloaded or has failed. Batches of one owner are downloaded and
// announced in the order they were queued; a batch without pictures that
// finds nothing queued is announced at once, on the caller's thread, so that
// an owner's announcements keep their order whether they wait for pictures or
// not.
//
// release() (also done by the destructor) drops the waiting batches, aborts
// the running download and waits briefly for the thread; once it has
// returned true no announcement runs any more (neither on the download
// thread nor one made at once on a caller's thread), so an owner that
// releases its downloads before its members go is never called back after
// that. A thread that does not end in time (a download waiting for another
// thread's download of the same file) is left to end on its own and deleted
// then; it announces nothing. An announcement still running kAnnounceWaitMs
// after the release (a stuck one: announcements are short and wait for
// nothing that waits for the releaser) makes release() return false, and the
// owner must then keep what it uses.

#include <QString>
#include <QVector>

#include <functional>
#include <memory>

namespace datahub::detail {

struct PictureFetch
{
    QString url;    // an http or https address
    QString folder; // where the file goes (made when missing)
};

using PictureBatch = QVector<PictureFetch>;

class PictureDownloads
{
public:
    // How long release() waits for the thread after aborting its download.
    static constexpr int kReleaseWaitMs = 1000;
    // How long release() waits for an announcement that is running.
    static constexpr int kAnnounceWaitMs = 5000;

    PictureDownloads();
    ~PictureDownloads();
    PictureDownloads(const PictureDownloads&) = delete;
    PictureDownloads& operator=(const PictureDownloads&) = delete;

    // Queues the downloads of `pictures` and then `announce`; never waits for
    // a download. Does nothing after release().
    void fetch(PictureBatch pictures, std::function<void()> announce);

    // See above. Waits at most kAnnounceWaitMs for an announcement that is
    // running (announcements are short: they copy values and emit signals),
    // and at most `waitMs` for a download. False when an announcement still
    // runs. Later calls wait for nothing and say whether one still runs.
    bool release(int waitMs = kReleaseWaitMs, int announceWaitMs = kAnnounceWaitMs);

    // True when no batch is waiting, downloading or being announced.
    bool isIdle() const;

private:
    struct State;
    static void runThread(const std::shared_ptr<State>& state);

    std::shared_ptr<State> m_state;
};

} // namespace datahub::detail
