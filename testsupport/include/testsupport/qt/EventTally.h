#pragma once

// Counts the events that Qt delivers on the GUI thread, by receiver and
// event type: an event filter on the application object sees every event
// sent or posted to any object of the main thread (timers, layout and paint
// requests, posted calls, window-system events). Idle checks use it to find
// a widget that keeps renewing its own layout or paint request, which a
// timer watch cannot see.
//
// Make it on the GUI thread after the application object; it counts while
// counting() is on, from the moment start() is called.

#include <QEvent>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

namespace testsupport {

struct EventCount
{
    // "Class(objectName) in Parent(name) in ...", as TimerWatch names owners.
    QString receiver;
    QEvent::Type type = QEvent::None;
    long long count = 0;
};

class EventTally : public QObject
{
public:
    // Watches every object of the application's thread; with `target`, only
    // the events delivered to that object.
    explicit EventTally(QObject* target = nullptr);
    ~EventTally() override;
    EventTally(const EventTally&) = delete;
    EventTally& operator=(const EventTally&) = delete;

    // Forgets what was counted and counts from now on.
    void start();
    // Stops counting; what was counted stays.
    void stop();
    bool counting() const { return m_counting; }

    // Every event counted.
    long long total() const { return m_total; }
    // The events of one type counted, for every receiver.
    long long count(QEvent::Type type) const;
    // The receivers and types counted most often, most frequent first (ties
    // by receiver name), at most `limit` of them. Receivers with the same
    // description are counted together.
    QList<EventCount> busiest(int limit) const;
    // "QEvent::LayoutRequest" style name of a type ("QEvent::<number>" for
    // a type without a name, such as a user event).
    static QString typeName(QEvent::Type type);
    // One line per entry of busiest(limit): "<count> <type> <receiver>".
    QString report(int limit) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Key = QPair<const QObject*, int>;
    struct Tally
    {
        QString receiver; // described when first seen: it may be gone later
        long long count = 0;
    };

    QObject* m_target;
    bool m_counting = false;
    long long m_total = 0;
    QHash<Key, Tally> m_tallies;
};

} // namespace testsupport
