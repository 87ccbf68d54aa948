// The gift hover card: its texts, its one animation at a time and its look.

#include "GiftInfoTipUI.h"
#include "testsupport/TempDir.h"
#include "testsupport/qt/AnimatedGif.h"
#include "testsupport/qt/EventTally.h"
#include "testsupport/qt/QtWait.h"
#include "testsupport/qt/ShownText.h"
#include "ui_GiftInfoTipUI.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class GiftInfoTipTest : public ::testing::Test
{
protected:
    GiftInfoTipTest() : m_cwd(m_dir.path()) {}

    static QString writePicture(const QString& name)
    {
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        image.save(name, "PNG");
        return name;
    }

    testsupport::TempDir m_dir;
    testsupport::ScopedCurrentDir m_cwd;
    GiftInfoTipUI tip;
};

TEST_F(GiftInfoTipTest, StartsHiddenAsAFramelessToolWindowWithThePanelsStyle)
{
    EXPECT_TRUE(tip.isHidden());
    EXPECT_TRUE(tip.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(tip.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(tip.styleSheet().contains(QStringLiteral("#m_GiftName")));
    EXPECT_EQ(tip.size(), QSize(281, 87));
    EXPECT_EQ(tip.minimumHeight(), 87);
    EXPECT_EQ(tip.maximumHeight(), 87);
}

// The card is 281 wide, and wider where a line needs it: the count line of a
// gift with a long effect name is drawn whole, not cut at the card's edge.
TEST_F(GiftInfoTipTest, EveryLineFitsTheCard)
{
    struct Case
    {
        const char* name;
        const char* mark;
        const char* count;
        const char* level;
    };
    const Case cases[] = {
        {"玫瑰", "送给你", "1", "3级"},
        {"冰淇淋", "夏日冰爽", "10", "十全十美"},
        {"超级跑车", "速度与激情，全场最闪耀的礼物", "1314", "一生一世"},
    };
    for (const Case& c : cases) {
        tip.SetGiftNameAndPrice(QString::fromUtf8(c.name), QStringLiteral("5"),
                                QStringLiteral("50"));
        tip.SetGiftMark(QString::fromUtf8(c.mark));
        tip.SetGiftNum(QString::fromUtf8(c.count));
        tip.SetEffectLevel(QString::fromUtf8(c.level));
        tip.show();
        EXPECT_GE(tip.width(), 281) << c.level;
        EXPECT_EQ(tip.height(), 87) << c.level;
        for (QLabel* label : tip.findChildren<QLabel*>()) {
            if (label->text().isEmpty())
                continue;
            const QRect shown(label->mapTo(&tip, QPoint()), label->size());
            EXPECT_GE(label->width(), label->sizeHint().width())
                << c.level << ": " << label->text().toStdString() << " is cut";
            EXPECT_LE(shown.right(), tip.width() - 1)
                << c.level << ": " << label->text().toStdString() << " runs off the card";
        }
        tip.hide();
    }
}

// Every line of the card is as tall as its font needs and clear of the
// card's 2-pixel frame, which is painted over the card's edges: the end of
// the bottom line is not drawn under the frame.
TEST_F(GiftInfoTipTest, EveryLineIsWholeInsideTheFrame)
{
    constexpr int kFrame = 2;
    const char* const levels[] = {"3级", "十全十美", "一生一世的流光溢彩"};
    for (const char* level : levels) {
        tip.SetGiftNameAndPrice(QStringLiteral("爱心"), QStringLiteral("2"), QStringLiteral("20"));
        tip.SetGiftMark(QStringLiteral("比心，爱你哟"));
        tip.SetGiftNum(QStringLiteral("3"));
        tip.SetEffectLevel(QString::fromUtf8(level));
        tip.show();
        for (QLabel* label : tip.findChildren<QLabel*>()) {
            if (label->text().isEmpty())
                continue;
            const QRect shown(label->mapTo(&tip, QPoint()), label->size());
            const QFontMetrics metrics(label->font());
            EXPECT_GE(label->contentsRect().height(), metrics.height())
                << level << ": " << label->text().toStdString() << " is cut";
            EXPECT_LT(shown.right(), tip.width() - kFrame)
                << level << ": " << label->text().toStdString() << " ends under the frame";
            EXPECT_LT(shown.bottom(), tip.height() - kFrame)
                << level << ": " << label->text().toStdString() << " runs under the frame";
        }
        tip.hide();
    }
}

// A catalogue of 150-character names, remarks and effect names: the card
// stops growing at its widest, and every line shows what fits of its text
// with "…", none cut at the card's edge.
TEST_F(GiftInfoTipTest, LongTextsAreShortenedInsideTheWidestCard)
{
    const QString hostile = QStringLiteral("<b>M&amp;</b>").repeated(13).left(150);
    tip.SetGiftNameAndPrice(hostile, QStringLiteral("5"), QStringLiteral("50"));
    tip.SetGiftMark(hostile);
    tip.SetGiftNum(QStringLiteral("3"));
    tip.SetEffectLevel(hostile);
    tip.show();
    // The card asks for no more than its widest (a shown window takes the
    // size when the window system reports it).
    EXPECT_LE(tip.minimumWidth(), GiftInfoTipUI::kMaxWidth);
    EXPECT_LE(tip.maximumWidth(), GiftInfoTipUI::kMaxWidth);
    testsupport::ShownText shown;
    testsupport::inspectShownText(&tip, hostile, QStringLiteral("<b>"), shown);
    EXPECT_TRUE(shown.cutOff.isEmpty()) << shown.cutOff.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown.seenLiterally);
    EXPECT_TRUE(shown.readAsMarkup.isEmpty());
    for (QLabel* label : tip.findChildren<QLabel*>()) {
        const QRect inCard(label->mapTo(&tip, QPoint()), label->size());
        EXPECT_LE(inCard.right(), tip.width() - 1) << label->objectName().toStdString();
    }
    EXPECT_TRUE(tip.form()->m_GiftName->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(tip.GetEffectLevel(), hostile);
}

// Shown 10 pixels right of and below the pointer, a card near the screen's
// right or bottom edge goes to the other side of the pointer instead of
// running off the screen.
TEST_F(GiftInfoTipTest, TheCardStaysOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QString longName = QStringLiteral("流光").repeated(80);
    struct Place
    {
        const char* what;
        QPoint pointer;
    };
    const Place places[] = {
        {"middle", area.center()},
        {"right edge", QPoint(area.right() - 5, area.center().y())},
        {"bottom edge", QPoint(area.center().x(), area.bottom() - 5)},
        {"bottom right corner", area.bottomRight() - QPoint(3, 3)},
    };
    tip.SetGiftNameAndPrice(longName, QStringLiteral("5"), QStringLiteral("50"));
    tip.SetGiftMark(longName);
    for (const Place& place : places) {
        SCOPED_TRACE(place.what);
        tip.move(place.pointer + QPoint(10, 10));
        tip.show();
        EXPECT_TRUE(area.contains(tip.geometry())) << tip.geometry().x() << "," << tip.geometry().y()
                                                   << " " << tip.width() << "x" << tip.height();
        // The card never lies under the pointer, which would leave the cell.
        EXPECT_FALSE(tip.geometry().contains(place.pointer));
        tip.hide();
    }
}

TEST_F(GiftInfoTipTest, TextsAreShownAsGiven)
{
    tip.SetGiftNameAndPrice(QStringLiteral("玫瑰"), QStringLiteral("10"), QStringLiteral("20"));
    tip.SetGiftMark(QStringLiteral("<b>送给你</b>"));
    tip.SetGiftNum(QStringLiteral("66"));
    tip.SetEffectLevel(QStringLiteral("3级"));
    EXPECT_EQ(tip.form()->m_GiftName->text(), QStringLiteral("玫瑰"));
    EXPECT_EQ(tip.form()->m_GiftPrice->text(), QStringLiteral("(10L币/20L劵)"));
    EXPECT_EQ(tip.form()->m_GiftMark->text(), QStringLiteral("<b>送给你</b>"));
    EXPECT_EQ(tip.form()->m_GiftMark->textFormat(), Qt::PlainText);
    EXPECT_EQ(tip.GetGiftNum(), QStringLiteral("66"));
    EXPECT_EQ(tip.GetEffectLevel(), QStringLiteral("3级"));
}

TEST_F(GiftInfoTipTest, EmptyCountAndLevelLeaveOnlyTheFixedTexts)
{
    tip.SetGiftNum(QString());
    tip.SetEffectLevel(QString());
    QStringList line;
    for (QLabel* label : {tip.form()->label_4, tip.form()->GiftNum, tip.form()->label_2,
                          tip.form()->label_3, tip.form()->label}) {
        line << label->text();
    }
    EXPECT_EQ(line.join(QString()), QStringLiteral("一次赠送个即可触发流光"));
}

TEST_F(GiftInfoTipTest, MissingAnimationLeavesThePictureEmpty)
{
    tip.SetGiftMovie(QStringLiteral("skin/gift/not-there.gif"));
    ASSERT_NE(tip.movie(), nullptr);
    EXPECT_FALSE(tip.movie()->isValid());
    EXPECT_EQ(tip.form()->giftImg->movie(), tip.movie());
}

TEST_F(GiftInfoTipTest, EachNewAnimationReplacesAndFreesThePreviousOne)
{
    const QString first = writePicture(QStringLiteral("first.png"));
    const QString second = writePicture(QStringLiteral("second.png"));
    tip.SetGiftMovie(first);
    QPointer<QMovie> previous = tip.movie();
    ASSERT_TRUE(previous);
    EXPECT_TRUE(previous->isValid());
    EXPECT_EQ(previous->scaledSize(), QSize(62, 62));
    for (int i = 0; i < 5; ++i) {
        tip.SetGiftMovie(i % 2 ? first : second);
        EXPECT_TRUE(previous.isNull());
        previous = tip.movie();
    }
    EXPECT_EQ(tip.form()->giftImg->movie(), tip.movie());
    EXPECT_EQ(tip.findChildren<QMovie*>().size(), 0); // owned, not parented
}

// Every gift cell keeps its card while the pointer is elsewhere: the
// animation plays only while the card shows.
TEST_F(GiftInfoTipTest, TheAnimationPlaysOnlyWhileTheCardShows)
{
    ASSERT_TRUE(testsupport::writeTwoFrameGif(QStringLiteral("gift.gif")));
    tip.SetGiftMovie(QStringLiteral("gift.gif"));
    ASSERT_TRUE(tip.movie()->isValid());
    EXPECT_NE(tip.movie()->state(), QMovie::Running);

    tip.show();
    EXPECT_EQ(tip.movie()->state(), QMovie::Running);
    tip.hide();
    EXPECT_NE(tip.movie()->state(), QMovie::Running);

    tip.show();
    tip.SetGiftMovie(QStringLiteral("gift.gif")); // a new gift while shown plays at once
    EXPECT_EQ(tip.movie()->state(), QMovie::Running);
    tip.hide();
    EXPECT_NE(tip.movie()->state(), QMovie::Running);
}

// Every gift cell of a room keeps a filled card for as long as the room is
// open, hidden most of the time: once it has followed its lines, a card asks
// for no further layout or paint, or the GUI thread never rests.
TEST_F(GiftInfoTipTest, AFilledCardComesToRest)
{
    enum class Shown
    {
        Never,
        Now,
        Before
    };
    const struct
    {
        const char* name;
        Shown shown;
    } cases[] = {
        {"never shown", Shown::Never}, {"shown", Shown::Now}, {"hidden again", Shown::Before}};
    for (const auto& c : cases) {
        auto card = std::make_unique<GiftInfoTipUI>();
        GiftInfor gift;
        // No animation: a playing one asks for paints while the card shows.
        gift.animationPath = QStringLiteral("skin/gift/not-there.gif");
        gift.name = QStringLiteral("超级跑车");
        gift.firstPrice = QStringLiteral("1000");
        gift.secondPrice = QStringLiteral("10000");
        gift.remark = QStringLiteral("速度与激情，全场最闪耀的礼物");
        gift.effectCount = QStringLiteral("1314");
        gift.effectLevel = QStringLiteral("一生一世");
        card->SetGift(gift);
        if (c.shown != Shown::Never) {
            card->show();
        }
        if (c.shown == Shown::Before) {
            card->hide();
        }
        // What the changes above asked for is delivered first.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
        }
        testsupport::EventTally tally;
        tally.start();
        for (int round = 0; round < 50; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        tally.stop();
        const std::string busiest = c.name + std::string(":\n") + tally.report(5).toStdString();
        EXPECT_LE(tally.count(QEvent::LayoutRequest), 2) << busiest;
        EXPECT_LE(tally.count(QEvent::UpdateRequest), 2) << busiest;
        EXPECT_GE(card->width(), 281) << c.name;
    }
}

TEST_F(GiftInfoTipTest, PaintsAWhiteCardWithAGreyFrameAndDivider)
{
    tip.resize(281, 87);
    const QImage image = tip.grab().toImage();
    EXPECT_EQ(image.pixelColor(40, 5), QColor(Qt::white)) << "inside";
    EXPECT_EQ(image.pixelColor(0, 40), QColor(202, 202, 202)) << "frame";
    EXPECT_EQ(image.pixelColor(88, 40), QColor(220, 220, 220)) << "divider";
}

} // namespace
