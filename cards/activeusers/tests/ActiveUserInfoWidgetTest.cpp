// The signed-in user's card: its lines shortened to the card's width at
// paint time, its head picture following the profile on both signals, its
// hidden level controls, colours, style sheet files and clearing.

#include "ActiveUserInfoWidget.h"

#include "CoreTestEnvironment.h"
#include "DataIntActGlobalSignal.h"
#include "GlobalSignal.h"
#include "QUserManger.h"
#include "testsupport/qt/QtWait.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <thread>

namespace {

const QString kEllipsis = QString(QChar(0x2026));

// Shows the card in a host window of 300 by 84 without margins, so a test changes the card's width
// by resizing the host. Reads the results back from the form's own labels.
class ActiveUserInfoWidgetTest : public CoreManagersTest
{
protected:
    ActiveUserInfoWidgetTest()
    {
        // The room window places the card in its layout; the host widget
        // plays that part, so the card's width is the window's choice.
        auto* layout = new QVBoxLayout(&m_host);
        layout->setContentsMargins(0, 0, 0, 0);
        // The host is the card's parent and deletes it, so m_card is a plain pointer that must not
        // be deleted here.
        m_card = new ActiveUserInfoWidget(&m_host);
        layout->addWidget(m_card);
        m_host.setFixedSize(300, 84);
        m_host.show();
        // An ASSERT macro returns from its function and cannot stand in a constructor, so a window
        // that fails to show is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_host));
    }

    // Finds a label by the object name the form gave it; a renamed control yields null here, and
    // the tests would then crash rather than fail a check.
    QLabel* label(const char* name) const { return m_card->findChild<QLabel*>(name); }
    QLabel* nameLabel() const { return label("m_actUserNameLabel"); }
    QLabel* signLabel() const { return label("m_dirBroTipLabel"); }
    QLabel* pictureLabel() const { return label("m_actUserPicLabel"); }

    // Lets the layout settle and paints the card (twice: a paint may change
    // the lines' widths, which the next paint uses).
    void paintCard()
    {
        QCoreApplication::sendPostedEvents();
        m_card->repaint();
        QCoreApplication::sendPostedEvents();
        m_card->repaint();
    }

    void setWidth(int width)
    {
        m_host.setFixedSize(width, 84);
        // Delivers the pending layout request first, so that the card has its new width before it
        // is painted.
        QCoreApplication::sendPostedEvents();
        paintCard();
    }

    // Changes the stored profile only. The card shows the new picture once a signal is announced
    // or SetActUserPic is called.
    static void setProfilePicture(const QSize& size)
    {
        USER_INFO profile = QUserManger::instance()->signedInProfile();
        QPixmap picture(size);
        picture.fill(Qt::red);
        profile.m_headPixmap = picture;
        QUserManger::instance()->setSignedInProfile(profile);
    }

    QWidget m_host;
    ActiveUserInfoWidget* m_card = nullptr;
};

TEST_F(ActiveUserInfoWidgetTest, StartsWithEmptyLinesHiddenLevelAndItsStyleSheet)
{
    EXPECT_TRUE(nameLabel()->text().isEmpty());
    EXPECT_TRUE(signLabel()->text().isEmpty()) << "the form's hint text is replaced";
    // The host window is on screen, so a false isVisible here comes from the control being hidden,
    // not from an unshown window.
    EXPECT_FALSE(label("m_levelPicLabel")->isVisible());
    EXPECT_FALSE(m_card->findChild<QProgressBar*>("m_levProBar")->isVisible());
    EXPECT_EQ(m_card->objectName(), QStringLiteral("ActiveUserInfoWidgetClass"));
    EXPECT_TRUE(m_card->styleSheet().contains(QStringLiteral("QWidget#m_mainWidget")));
    EXPECT_TRUE(m_card->styleSheet().contains(QStringLiteral("\"宋体\"")))
        << "the GBK file is decoded";
}

// One of the two text lines to test; `what` becomes the end of the test's name, so it may hold
// only letters, digits and underscores.
struct LineCase
{
    const char* what;
    bool sign;
};

// Runs the same test body against the name and the sign line: setLine and line pick the setter and
// the label from the parameter.
class ActiveUserLinesTest : public ActiveUserInfoWidgetTest,
                            public ::testing::WithParamInterface<LineCase>
{
protected:
    void setLine(const QString& text)
    {
        GetParam().sign ? m_card->SetActUserSign(text) : m_card->SetActUserName(text);
    }
    QLabel* line() const { return GetParam().sign ? signLabel() : nameLabel(); }
};

TEST_P(ActiveUserLinesTest, ALongLineIsShortenedAtPaintAndGrowsBackWhenWidened)
{
    const QString longText = QStringLiteral("一个很长很长的名字") + QString(60, QLatin1Char('W'));
    setLine(longText);
    paintCard();
    const QString shown = line()->text();
    EXPECT_TRUE(shown.endsWith(kEllipsis)) << shown.toStdString();
    // With the ellipsis taken off, what is left must be the beginning of the full text, which
    // shows that the cut is made at the right end.
    EXPECT_TRUE(longText.startsWith(shown.left(shown.size() - 1)));
    EXPECT_LE(line()->fontMetrics().horizontalAdvance(shown), line()->width());

    const QString shortText = QStringLiteral("短名");
    setLine(shortText);
    paintCard();
    EXPECT_EQ(line()->text(), shortText) << "a text that fits is shown whole";

    setLine(QStringLiteral("Lumo user ") + QString(20, QLatin1Char('M')));
    paintCard();
    const QString narrow = line()->text();
    // Stops here if the text was not shortened, since the widening below would then prove nothing.
    ASSERT_TRUE(narrow.endsWith(kEllipsis));
    // At this width the 30 characters fit, but only if the label widens with the card and the text
    // comes from the card's full copy.
    setWidth(2000);
    EXPECT_EQ(line()->text(), QStringLiteral("Lumo user ") + QString(20, QLatin1Char('M')))
        << "the widened card shows the whole text again";
    setWidth(300);
    EXPECT_TRUE(line()->text().endsWith(kEllipsis)) << "and shortens it when narrowed again";
}

INSTANTIATE_TEST_SUITE_P(Lines, ActiveUserLinesTest,
                         ::testing::Values(LineCase{"name", false}, LineCase{"sign", true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ActiveUserInfoWidgetTest, TheNameWaitsForTheCardsPaintTheSignRepaintsTheCard)
{
    const QString longName = QString(80, QLatin1Char('N'));
    m_card->SetActUserName(longName);
    // No event has been processed since the setter ran, so no paint can have shortened the text
    // yet.
    EXPECT_EQ(nameLabel()->text(), longName) << "shown whole until the card paints";
    paintCard();
    EXPECT_TRUE(nameLabel()->text().endsWith(kEllipsis));

    // The extra letter makes this a new text, which puts the whole name back into the label. An
    // ellipsis seen later must therefore come from a new paint, not from the one above.
    m_card->SetActUserName(longName + QLatin1Char('X'));
    m_card->SetActUserSign(QStringLiteral("sign"));
    // The sign line asked the card to repaint: processing that paint shortens
    // both lines without any further call.
    EXPECT_TRUE(
        testsupport::qtWaitUntil([this] { return nameLabel()->text().endsWith(kEllipsis); }));
    EXPECT_EQ(signLabel()->text(), QStringLiteral("sign"));
}

// Each source stores a picture of its own shape before it announces it, because the slot reads the
// profile when it runs. The expected sizes differ (96 by 64 halves to 48 by 32, 30 by 60 shrinks
// by 0.8 to 24 by 48), so the second source cannot pass on the picture left by the first.
TEST_F(ActiveUserInfoWidgetTest, TheHeadPictureFollowsTheProfileOnBothSignals)
{
    struct Source
    {
        const char* what;
        QSize picture;
        QSize shown;
        std::function<void()> announce;
    };
    const std::vector<Source> sources = {
        {"host side changed the picture",
         {96, 64},
         {48, 32},
         [] { GlobalSignal::instance()->UpdateHeadPixmapForShow(); }},
        // The data layer announces the own room record from its worker.
        {"own room record arrived",
         {30, 60},
         {24, 48},
         [] {
             // The card lives in the GUI thread, so a signal sent from this thread is queued for
             // it. Joining first is fine: the slot runs later, while qtWaitUntil processes events.
             std::thread([] {
                 DataIntActGlobalSignal::instance()->UpDataUI_CurUserheaderpic();
             }).join();
         }},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.what);
        setProfilePicture(source.picture);
        source.announce();
        EXPECT_TRUE(testsupport::qtWaitUntil(
            [&] { return pictureLabel()->pixmap(Qt::ReturnByValue).size() == source.shown; }));
    }

    // A profile without a picture leaves the label empty.
    USER_INFO profile = QUserManger::instance()->signedInProfile();
    profile.m_headPixmap = QPixmap();
    QUserManger::instance()->setSignedInProfile(profile);
    // Announced from the card's own thread, so the slot has run when this returns and the check
    // below needs no wait. The label still held the 24 by 48 picture until then.
    GlobalSignal::instance()->UpdateHeadPixmapForShow();
    EXPECT_TRUE(pictureLabel()->pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(ActiveUserInfoWidgetTest, ResetEmptiesTheLinesAndKeepsThePicture)
{
    setProfilePicture({48, 48});
    m_card->SetActUserPic();
    m_card->SetActUserName(QStringLiteral("名字"));
    m_card->SetActUserSign(QStringLiteral("签名"));
    paintCard();

    m_card->ResetActiveUserInfo();
    // Paints after the reset because paintEvent refills both labels from the kept texts; a copy
    // left uncleared would bring the old lines back.
    paintCard();
    EXPECT_TRUE(nameLabel()->text().isEmpty());
    EXPECT_TRUE(signLabel()->text().isEmpty());
    EXPECT_EQ(pictureLabel()->pixmap(Qt::ReturnByValue).size(), QSize(48, 48));
}

// Sets a picture and a value and checks that both reach the controls, and that neither setter
// makes its control visible.
TEST_F(ActiveUserInfoWidgetTest, LevelControlsChangeButStayHidden)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lev.png"));
    QImage image(18, 12, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path));

    m_card->SetActLevPic(path);
    m_card->SetActProPos(70);
    QLabel* level = label("m_levelPicLabel");
    // The label takes its size from the picture, 18 by 12, although it is hidden.
    EXPECT_EQ(level->size(), QSize(18, 12));
    EXPECT_EQ(level->pixmap(Qt::ReturnByValue).size(), QSize(18, 12));
    EXPECT_EQ(m_card->findChild<QProgressBar*>("m_levProBar")->value(), 70);
    EXPECT_FALSE(level->isVisible());
    EXPECT_FALSE(m_card->findChild<QProgressBar*>("m_levProBar")->isVisible());
}

TEST_F(ActiveUserInfoWidgetTest, TheBackgroundColourFillsTheCardAtItsNextPaint)
{
    // The bottom rows of the card lie outside its inner panel.
    const auto bottomColour = [this] {
        // grab() paints the card into a pixmap at once, so a new colour shows without waiting for
        // a paint event. On a card of 300 by 84 the pixel read is (150, 82).
        return m_card->grab().toImage().pixelColor(m_card->width() / 2, m_card->height() - 2);
    };
    EXPECT_EQ(bottomColour(), QColor(222, 240, 250));
    m_card->SetBgColor(QColor(10, 200, 30));
    EXPECT_EQ(bottomColour(), QColor(10, 200, 30));
    // The card holds a colour other than its default by now, so this also shows that an invalid
    // colour does not bring the default back.
    m_card->SetBgColor(QColor());
    EXPECT_EQ(bottomColour(), QColor(10, 200, 30)) << "an invalid colour is ignored";
}

TEST_F(ActiveUserInfoWidgetTest, StyleSheetFilesAreReadAsGbkAndAMissingOneChangesNothing)
{
    // The sheet the constructor loaded; a missing file must leave it in place rather than clear
    // it.
    const QString before = m_card->styleSheet();
    m_card->SetStyleSheet(QStringLiteral(":/Qss/no-such-sheet"));
    EXPECT_EQ(m_card->styleSheet(), before);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.qss"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QString sheet = QStringLiteral("QLabel#m_actUserNameLabel{font:12px \"黑体\";}");
    // The font name is outside ASCII, so its GBK bytes read as UTF-8 would give other characters
    // and fail the comparison below.
    file.write(QTextCodec::codecForName("GBK")->fromUnicode(sheet));
    // Closing writes out the buffered text, so the card reads the complete file.
    file.close();
    m_card->SetStyleSheet(path);
    EXPECT_EQ(m_card->styleSheet(), sheet);
}

} // namespace
