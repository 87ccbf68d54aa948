// The room window as the lobby drives it: its card, the splitter and the
// clearing after a room has been left.

#include "Show.h"

#include "ActiveUserInfoWidget.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSplitter>

#include <gtest/gtest.h>

TEST(ShowTest, OwnsTheUserCardForItsLifetime)
{
    auto show = std::make_unique<Show>();
    // QPointer turns null when its object is destroyed, so the last check can see that the card
    // went with the window.
    QPointer<ActiveUserInfoWidget> card = show->GetCurUserInfoWidget();
    ASSERT_FALSE(card.isNull());
    EXPECT_TRUE(show->isAncestorOf(card));
    EXPECT_EQ(show->GetCurUserInfoWidget(), card.data());
    show.reset();
    EXPECT_TRUE(card.isNull());
}

TEST(ShowTest, LeavingARoomClearsTheCard)
{
    Show show;
    ActiveUserInfoWidget* card = show.GetCurUserInfoWidget();
    card->SetActUserName(QStringLiteral("alice"));
    card->SetActUserSign(QStringLiteral("hello"));
    // Reads the labels afresh on each call, so the same lambda serves before and after the reset.
    const auto texts = [card] {
        QStringList all;
        for (const QLabel* label : card->findChildren<QLabel*>())
            all << label->text();
        return all.join(QLatin1Char('|'));
    };
    // Without this the later checks would also pass on a card that had never shown the name.
    ASSERT_TRUE(texts().contains(QStringLiteral("alice")));

    show.OnExitChannel();

    EXPECT_FALSE(texts().contains(QStringLiteral("alice")));
    EXPECT_FALSE(texts().contains(QStringLiteral("hello")));
    EXPECT_EQ(show.ExitCount(), 1);
}

TEST(ShowTest, SplitterKeepsAFixedLeftWidthOrTheNaturalOne)
{
    Show show;
    show.resize(1000, 600);
    // Showing the window runs its layout, which gives the splitter the real width that the
    // division is computed from.
    show.show();
    show.SetLeftSplittrerHeight(true, 300, 0, false);
    EXPECT_EQ(show.LeftWidth(), 300);
    // Unfixed, the column takes the width its card asks for, whatever the
    // window's width.
    const int natural =
        show.findChild<QWidget*>(QStringLiteral("m_leftColumn"))->sizeHint().width();
    // If the natural width were also 300, the next check could not tell the two modes apart.
    ASSERT_NE(natural, 300);
    show.SetLeftSplittrerHeight(false, 0, 0, false);
    EXPECT_EQ(show.LeftWidth(), natural);
    // The 400 extra pixels must all go to the centre.
    show.resize(1400, 600);
    show.updateLeftRightSplitter();
    EXPECT_EQ(show.LeftWidth(), natural);
    EXPECT_FALSE(show.IsMaxing());
    show.setMaxingFlag();
    EXPECT_TRUE(show.IsMaxing());
}
