// The event tally counts what the GUI thread delivers, by receiver and type,
// only while it counts, and names its busiest receivers first.

#include "testsupport/qt/EventTally.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>

using testsupport::EventCount;
using testsupport::EventTally;

namespace {

// Posts `count` events of `type` to `receiver` and delivers them.
void postAndDeliver(QObject* receiver, QEvent::Type type, int count)
{
    for (int i = 0; i < count; ++i) {
        QCoreApplication::postEvent(receiver, new QEvent(type));
    }
    QCoreApplication::sendPostedEvents(receiver, type);
}

TEST(EventTallyTest, CountsDeliveredEventsByReceiverAndTypeOnlyWhileCounting)
{
    QObject quiet;
    quiet.setObjectName(QStringLiteral("quiet"));
    QObject busy;
    busy.setObjectName(QStringLiteral("busy"));
    EventTally tally;

    postAndDeliver(&busy, QEvent::User, 4); // before start: not counted
    tally.start();
    postAndDeliver(&busy, QEvent::User, 3);
    postAndDeliver(&quiet, QEvent::User, 1);
    postAndDeliver(&busy, QEvent::LayoutRequest, 1);
    tally.stop();
    postAndDeliver(&quiet, QEvent::User, 5); // after stop: not counted

    EXPECT_EQ(tally.total(), 5);
    EXPECT_EQ(tally.count(QEvent::User), 4);
    EXPECT_EQ(tally.count(QEvent::LayoutRequest), 1);
    const QList<EventCount> top = tally.busiest(2);
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0].receiver, QStringLiteral("QObject(busy)"));
    EXPECT_EQ(top[0].type, QEvent::User);
    EXPECT_EQ(top[0].count, 3);
    EXPECT_EQ(top[1].count, 1);
    EXPECT_EQ(tally.report(1).toStdString(), "3 QEvent::User QObject(busy)");

    QObject twin; // named as `quiet` is: one entry with it
    twin.setObjectName(QStringLiteral("quiet"));
    tally.start();
    postAndDeliver(&quiet, QEvent::User, 1);
    postAndDeliver(&twin, QEvent::User, 1);
    tally.stop();
    EXPECT_EQ(tally.report(5).toStdString(), "2 QEvent::User QObject(quiet)");

    tally.start(); // a new count forgets the old one
    EXPECT_EQ(tally.total(), 0);
    EXPECT_TRUE(tally.busiest(5).isEmpty());
}

TEST(EventTallyTest, WatchingOneObjectSeesOnlyItsEvents)
{
    QObject parent;
    parent.setObjectName(QStringLiteral("panel"));
    QObject watched(&parent);
    watched.setObjectName(QStringLiteral("tip"));
    QObject other;
    EventTally tally(&watched);
    tally.start();
    postAndDeliver(&watched, QEvent::UpdateRequest, 1);
    postAndDeliver(&other, QEvent::UpdateRequest, 1);
    EXPECT_EQ(tally.total(), 1);
    EXPECT_EQ(tally.report(5).toStdString(),
              "1 QEvent::UpdateRequest QObject(tip) in QObject(panel)");
}

TEST(EventTallyTest, NamesEventTypes)
{
    EXPECT_EQ(EventTally::typeName(QEvent::LayoutRequest), QStringLiteral("QEvent::LayoutRequest"));
    EXPECT_EQ(EventTally::typeName(static_cast<QEvent::Type>(QEvent::User + 7)),
              QStringLiteral("QEvent::%1").arg(QEvent::User + 7));
}

} // namespace
