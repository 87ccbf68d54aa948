// The anchor card's own view: the name shortened to its label with the full
// name in a hover pop-up, the growth tip, clearing, the signed-in anchor's
// own picture, identity icons, colours and style sheet files.

#include "AnchorCardFixture.h"
#include "GlobalSignal.h"
#include "HttpRequestType.h"
#include "LumoLabelTip.h"
#include "LumoProgressBar.h"
#include "QUserManger.h"
#include "ShowDataManager.h"
#include "WebApiSettings.h"
#include "testsupport/qt/QtWait.h"

#include <QFile>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

namespace {

// 52 characters, 40 of them the wide letter M, so that the name overflows its label.
const QString kLongName =
    QStringLiteral("超级无敌长名字的人气主播") + QString(40, QLatin1Char('M'));

class AnchorCardViewTest : public AnchorCardFixture
{
protected:
    LumoLabelTip* nameLabel() const { return tipLabel("m_ancNameLabel"); }
    // Null until a name has been too long once. After that the pop-up stays and is only switched
    // off, so tests check for null in the first case and for visibility in the second.
    QWidget* popup() const { return nameLabel()->TipWidget(); }
    // The event is sent straight to the widget, without moving the real pointer. sendEvent()
    // returns after it was handled, so the result can be checked at once.
    void hover(QWidget* widget)
    {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(widget, &enter);
    }
    void unhover(QWidget* widget)
    {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
    // The texts of all labels in the tip, in no promised order. contains() on the list matches
    // whole texts, so "LV1" would not be found in "LV12".
    QStringList tipBoxTexts() const
    {
        QStringList texts;
        QWidget* tip = tipLabel("m_levPicBtn")->TipWidget();
        for (QLabel* label : tip->findChildren<QLabel*>()) {
            texts << label->text();
        }
        return texts;
    }
};

TEST_F(AnchorCardViewTest, ANameThatDoesNotFitIsShortenedAndShownWholeInThePopup)
{
    m_card->SetAnchorFullName(kLongName);
    const QString shown = nameLabel()->text();
    ASSERT_TRUE(shown.endsWith(kEllipsis)) << shown.toStdString();
    EXPECT_TRUE(kLongName.startsWith(shown.left(shown.size() - 1)));
    // Fatal, because the lines below use the pop-up; the same holds for the label inside it.
    ASSERT_NE(popup(), nullptr);
    const QLabel* full = popup()->findChild<QLabel*>("m_ancFullNameLabel");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->text(), kLongName);
    EXPECT_GE(popup()->width(), full->fontMetrics().horizontalAdvance(kLongName))
        << "the pop-up is as wide as the name";

    hover(nameLabel());
    ASSERT_TRUE(popup()->isVisible());
    // The pop-up lies over the label, 4 pixels further left and 2 higher. Both sides are screen
    // coordinates, as the pop-up is a window of its own.
    EXPECT_EQ(popup()->pos(), nameLabel()->mapToGlobal(QPoint(0, 0)) + QPoint(-4, -2));
    unhover(nameLabel());
    EXPECT_FALSE(popup()->isVisible());
}

TEST_F(AnchorCardViewTest, ANameThatFitsHasNoPopup)
{
    m_card->SetAnchorFullName(QStringLiteral("短"));
    paintCard();
    EXPECT_EQ(nameLabel()->text(), QStringLiteral("短"));
    EXPECT_EQ(popup(), nullptr);
    // Hovering must not create a pop-up either.
    hover(nameLabel());
    EXPECT_EQ(popup(), nullptr);
}

// The width decides anew each time, starting from the full name and not from the shortened text on
// the label; otherwise the lost letters could not come back at 900.
TEST_F(AnchorCardViewTest, WideningTheCardLetsTheNameGrowBackAndSwitchesThePopupOff)
{
    m_card->SetAnchorFullName(QStringLiteral("Lumo anchor ") + QString(12, QLatin1Char('W')));
    paintCard();
    ASSERT_TRUE(nameLabel()->text().endsWith(kEllipsis));

    setCardWidth(900);
    EXPECT_EQ(nameLabel()->text(), QStringLiteral("Lumo anchor ") + QString(12, QLatin1Char('W')));
    hover(nameLabel());
    // The pop-up from the narrow card still exists, so visibility is checked and not null.
    EXPECT_FALSE(popup()->isVisible()) << "switched off while the name fits";

    setCardWidth(300);
    EXPECT_TRUE(nameLabel()->text().endsWith(kEllipsis));
    hover(nameLabel());
    EXPECT_TRUE(popup()->isVisible()) << "and on again";
    unhover(nameLabel());
}

TEST_F(AnchorCardViewTest, ThePopupFollowsTheCardWhenItMoves)
{
    m_card->SetAnchorFullName(kLongName);
    m_host.move(420, 310);
    // Lets the move of the host window take effect before positions are compared.
    QCoreApplication::processEvents();
    hover(m_card); // the card re-attaches the pop-up when the pointer comes in
    hover(nameLabel());
    EXPECT_EQ(popup()->pos(), nameLabel()->mapToGlobal(QPoint(0, 0)) + QPoint(-4, -2));
    unhover(nameLabel());
}

TEST_F(AnchorCardViewTest, TheGrowthTipBelongsToTheLevelPictureAndBar)
{
    QWidget* tip = tipLabel("m_levPicBtn")->TipWidget();
    ASSERT_NE(tip, nullptr);
    // One tip object serves both widgets, so whatever is loaded into it shows on either.
    EXPECT_EQ(progressBar()->TipWidget(), tip);
    EXPECT_EQ(QByteArray(tip->metaObject()->className()), "TipBox");
    const QStringList texts = tipBoxTexts();
    // The captions and the level LV0 are there before any answer of the web API.
    for (const char* text : {"主播成长等级:", "LV0", "累计成长值:", "升级还需成长值:"}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    }
    EXPECT_EQ(tipLabel("m_levPicBtn")->size(), QSize(36, 15)) << "level 16 at first";
}

TEST_F(AnchorCardViewTest, HoveringTheLevelShowsTheTipWhichAsksTheWebApiForTheAnchorsLevel)
{
    // The web API on the loopback host, over plain HTTP for this one kind.
    testsupport::HttpTestServer webApi;
    ASSERT_TRUE(webApi.start());
    // Starts from the current settings and changes only the host and the scheme of this one
    // request, leaving all other values as they are.
    WebApiSettings::Values values = WebApiSettings::current();
    values.webApiHost = QStringLiteral("127.0.0.1:%1").arg(webApi.serverPort());
    values.schemes[HTTP_GET_ANCHOR_LEVEL] = WebApiSettings::Scheme::Http;
    WebApiSettings::apply(values);
    // The path is taken from the settings, so the server answers exactly where the request will
    // go.
    const QByteArray path = WebApiSettings::requestUrl(HTTP_GET_ANCHOR_LEVEL).path().toUtf8();
    webApi.setResponse(path,
                       testsupport::HttpResponse::withStatus(
                           200, "{\"resultcode\":200,\"result\":{\"userid\":4321,\"level\":12,"
                                "\"accumulatedvalue\":3456,\"remaindervalue\":78}}"));
    // The record is set but not announced: the tip has to find user 4321 in the data library, not
    // on a refreshed card.
    setAnchor({4321, QStringLiteral("lv"), 7, 1, 1, 1, "1"});

    hover(tipLabel("m_levPicBtn"));
    QWidget* tip = tipLabel("m_levPicBtn")->TipWidget();
    ASSERT_TRUE(tip->isVisible());
    // QRect::bottom() is the last row inside the tip, y + height - 1. One more is the first row
    // below it, which must be the top row of the level picture.
    EXPECT_EQ(tip->geometry().bottom() + 1, tipLabel("m_levPicBtn")->mapToGlobal(QPoint(0, 0)).y())
        << "above the level picture";
    // The request and its answer both travel through the event loop, so the test waits twice:
    // first for the request, then for the texts made from the answer, level 12 as "LV12".
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return webApi.requests(path).size() == 1; }));
    EXPECT_TRUE(webApi.requests(path).first().body.contains("userid=4321"));
    EXPECT_TRUE(testsupport::qtWaitUntil([this] {
        const QStringList texts = tipBoxTexts();
        return texts.contains(QStringLiteral("LV12")) && texts.contains(QStringLiteral("3456")) &&
               texts.contains(QStringLiteral("78"));
    }));
    unhover(tipLabel("m_levPicBtn"));
    EXPECT_FALSE(tip->isVisible());
}

// A full record is shown first, so that each cleared or kept value differs from the card's initial
// state: picture 50 x 100 as 20 x 40, level 7 as 27 x 14, and the bar at 40.
TEST_F(AnchorCardViewTest, ResetClearsTextsAndIconsAndKeepsPictures)
{
    serveHeadPicture("/h/anchor_reset.png", QSize(50, 100));
    setAnchor({900, kLongName, 7, 40, 60, 321, "h/anchor_reset.png"});
    announceAnchor();
    ASSERT_EQ(headPictureSize(), QSize(20, 40));
    ASSERT_TRUE(tipLabel("m_identyLabel1")->isVisible());

    m_card->ResetAnchorInfo();
    // Painted before reading, so a name that returned with the next paint would be noticed.
    paintCard();
    EXPECT_TRUE(nameLabel()->text().isEmpty());
    EXPECT_EQ(label("m_numLabel")->text(), QStringLiteral("0"));
    EXPECT_FALSE(tipLabel("m_identyLabel1")->isVisible());
    EXPECT_TRUE(tipBoxTexts().contains(QStringLiteral("LV0")));
    // The long name has created a pop-up; with the name gone it must stay hidden.
    hover(nameLabel());
    EXPECT_FALSE(popup()->isVisible()) << "no pop-up for an empty name";
    // What stays.
    EXPECT_EQ(headPictureSize(), QSize(20, 40));
    EXPECT_EQ(tipLabel("m_levPicBtn")->size(), QSize(27, 14));
    EXPECT_EQ(progressBar()->value(), 40);
}

TEST_F(AnchorCardViewTest, TheOwnHeadPictureReplacesTheCardsOnlyWhenTheUserIsTheAnchor)
{
    // A copy of the profile is changed and handed back whole, which keeps the other fields of the
    // signed-in user.
    USER_INFO profile = QUserManger::instance()->signedInProfile();
    QPixmap own(90, 30);
    own.fill(Qt::magenta);
    profile.m_headPixmap = own;
    QUserManger::instance()->setSignedInProfile(profile);

    // The record is not announced here, so the card's picture can change only through the head
    // picture signal. The anchor is compared at that moment, which is why the second setAnchor()
    // is enough to change the outcome.
    setAnchor({kOwnUserId + 1, QStringLiteral("other"), 1, 0, 0, 1, "1"});
    GlobalSignal::instance()->UpdateHeadPixmapForShow();
    EXPECT_EQ(headPictureSize(), QSize(40, 30)) << "another anchor keeps the picture";

    setAnchor({kOwnUserId, QStringLiteral("me"), 1, 0, 0, 1, "1"});
    GlobalSignal::instance()->UpdateHeadPixmapForShow();
    // 90 x 30 is fitted to a width of 40; the height, 13.3, becomes 13.
    EXPECT_EQ(headPictureSize(), QSize(40, 13));
}

TEST_F(AnchorCardViewTest, SetAnchorPicFallsBackToTheDefaultPicture)
{
    // The path leads to no picture, and the label must show the default at 40 x 30 rather than
    // become empty.
    m_card->SetAnchorPic(QStringLiteral("no/such/picture.png"));
    EXPECT_EQ(headPictureSize(), QSize(40, 30));
}

TEST_F(AnchorCardViewTest, AnIdentityIconWithAPopupInsteadOfATip)
{
    QWidget tip;
    tip.resize(50, 20);
    // With false the widget passed last becomes the label's pop-up and the text is ignored, so the
    // tool tip stays empty.
    m_card->SetIdentyInfo(tipLabel("m_identyLabel3"), QStringLiteral(":/AnchorInfo/pic_king"),
                          false, QStringLiteral("unused"), &tip);
    LumoLabelTip* label = tipLabel("m_identyLabel3");
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(label->toolTip().isEmpty());
    EXPECT_EQ(label->TipWidget(), &tip);
    EXPECT_EQ(label->size(), QSize(21, 19));
}

TEST_F(AnchorCardViewTest, TheBackgroundColourFillsTheCard)
{
    // Grabs the card afresh on each call, so every comparison sees the current colour.
    const auto corner = [this] { return m_card->grab().toImage().pixelColor(2, 2); };
    EXPECT_EQ(corner(), QColor(250, 250, 250));
    m_card->SetBgColor(QColor(12, 34, 56));
    // An invalid colour is ignored; the one set just before must survive it.
    m_card->SetBgColor(QColor());
    EXPECT_EQ(corner(), QColor(12, 34, 56));
}

TEST_F(AnchorCardViewTest, StyleSheetFilesAreReadAsGbkAndAMissingOneChangesNothing)
{
    EXPECT_TRUE(m_card->styleSheet().contains(QStringLiteral("LumoLabelTip#m_ancNameLabel")));
    // The Chinese font name comes out right only if the file is decoded as GBK.
    EXPECT_TRUE(m_card->styleSheet().contains(QStringLiteral("\"微软雅黑\"")));
    const QString before = m_card->styleSheet();
    m_card->SetStyleSheet(QStringLiteral(":/qss/none"));
    EXPECT_EQ(m_card->styleSheet(), before);

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("a.qss")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QString sheet = QStringLiteral("QLabel#m_numLabel{font:12px \"宋体\";}");
    file.write(QTextCodec::codecForName("GBK")->fromUnicode(sheet));
    // Closing writes the buffered text to disk before the card opens the file.
    file.close();
    m_card->SetStyleSheet(file.fileName());
    // Equal and not merely contained: the new sheet replaces the old one completely.
    EXPECT_EQ(m_card->styleSheet(), sheet);
}

TEST_F(AnchorCardViewTest, TheCardStaysAChildWidget)
{
    EXPECT_FALSE(m_card->isWindow());
    // The frameless hint alone does not make a window; the card keeps its place inside its parent.
    EXPECT_TRUE(m_card->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(m_card->testAttribute(Qt::WA_TranslucentBackground));
}

} // namespace
