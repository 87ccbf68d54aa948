/*
 * Counts the events delivered to one object, or to all objects of the application's thread, by
 * sitting in front of them as an event filter. While counting is on, the filter adds each event to
 * a tally keyed by receiver and type. The queries then merge or sum those tallies, so results stay
 * readable after stop() and are dropped by the next start().
 */
#include "testsupport/qt/EventTally.h"

#include "testsupport/qt/TimerWatch.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QStringList>

#include <algorithm>

namespace testsupport {

// Without a target the application object is watched, so it must exist by then. The target must
// outlive the tally, whose destructor calls into it.
EventTally::EventTally(QObject* target) : m_target(target ? target : QCoreApplication::instance())
{
    m_target->installEventFilter(this);
}

EventTally::~EventTally()
{
    m_target->removeEventFilter(this);
}

void EventTally::start()
{
    m_tallies.clear();
    m_total = 0;
    m_counting = true;
}

void EventTally::stop()
{
    m_counting = false;
}

long long EventTally::count(QEvent::Type type) const
{
    long long sum = 0;
    for (auto it = m_tallies.cbegin(); it != m_tallies.cend(); ++it) {
        if (it.key().second == type) {
            sum += it.value().count;
        }
    }
    return sum;
}

QList<EventCount> EventTally::busiest(int limit) const
{
    // Receivers of the same name and place (forty network managers, say)
    // are one entry.
    QHash<QPair<QString, int>, long long> merged;
    for (auto it = m_tallies.cbegin(); it != m_tallies.cend(); ++it) {
        merged[qMakePair(it.value().receiver, it.key().second)] += it.value().count;
    }
    QList<EventCount> all;
    for (auto it = merged.cbegin(); it != merged.cend(); ++it) {
        all.append(
            EventCount{it.key().first, static_cast<QEvent::Type>(it.key().second), it.value()});
    }
    std::sort(all.begin(), all.end(), [](const EventCount& a, const EventCount& b) {
        if (a.count != b.count) {
            return a.count > b.count;
        }
        return a.receiver < b.receiver;
    });
    // A limit beyond the number of entries returns them all.
    return all.mid(0, limit);
}

QString EventTally::typeName(QEvent::Type type)
{
    // A type without an enumerator has no key and shows its number: QEvent::User + 7 gives
    // "QEvent::1007".
    const QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
    const char* key = types.valueToKey(type);
    return QStringLiteral("QEvent::%1")
        .arg(key ? QString::fromLatin1(key) : QString::number(static_cast<int>(type)));
}

QString EventTally::report(int limit) const
{
    QStringList lines;
    for (const EventCount& entry : busiest(limit)) {
        lines.append(
            QStringLiteral("%1 %2 %3").arg(entry.count).arg(typeName(entry.type), entry.receiver));
    }
    return lines.join(QLatin1Char('\n'));
}

bool EventTally::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application is handed events meant for other objects too, so there the
    // receiver need not be the target.
    if (m_counting && (m_target == QCoreApplication::instance() || watched == m_target)) {
        ++m_total;
        Tally& tally = m_tallies[Key(watched, event->type())];
        // The name is taken at the first event and stored; reports never go back to the pointer,
        // whose object may be gone by then.
        if (tally.count++ == 0) {
            tally.receiver = TimerWatch::describe(watched);
        }
    }
    // The base filter returns false, so the event still reaches its receiver.
    return QObject::eventFilter(watched, event);
}

} // namespace testsupport
