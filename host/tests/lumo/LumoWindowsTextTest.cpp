// The desktop program's own windows (the user card and the channel
// information), filled from a room whose names and notice hold markup and
// walked widget by widget: every outside text is seen as written and never
// read as markup, no form placeholder is shown, and after the program's
// translator set-up their Qt buttons speak Chinese.

#include "ChannelInfoWindow.h"
#include "DataIntActGlobalSignal.h"
#include "QtTranslations.h"
#include "ShowDataManager.h"
#include "UserCardWindow.h"
#include "show/ShowDataManagerLocks.h"
#include "testsupport/qt/QtWait.h"
#include "testsupport/qt/ShownText.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMutexLocker>
#include <QPushButton>
#include <QScreen>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kHostile = QStringLiteral("<font size=7 color=red>BIG</font><b>M&amp;</b>");
const QString kTag = QStringLiteral("<font");
constexpr qint64 kUser = (Q_INT64_C(1) << 33) + 7;
constexpr quint64 kChannel = 4711;

const char* const kPlaceholders[] = {"TextLabel", "PushButton", "Form", "MainWindow", "Dialog"};

QStringList placeholdersShown(QWidget* window)
{
    QStringList found;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        QString text = widget->isWindow() ? widget->windowTitle() : QString();
        if (const auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (const auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        for (const char* placeholder : kPlaceholders) {
            if (text == QLatin1String(placeholder))
                found << widget->objectName() + QStringLiteral(": ") + text;
        }
    }
    return found;
}

} // namespace

class LumoWindowsTextTest : public ::testing::Test
{
protected:
    LumoWindowsTextTest() { fillRoom(kHostile); }

    // The room's names, sign, anchor text and notice all read `text`.
    static void fillRoom(const QString& text)
    {
        ShowDataManager* data = ShowDataManager::instance();
        SHOW_USER_INFO user;
        user.m_nUserID = kUser;
        user.m_nLumonum = 88001;
        user.m_strNickName = text;
        user.m_strSign = text;
        {
            QMutexLocker locker(&data->m_onlineUserMutex);
            data->m_userInfoMap.insert(kUser, user);
        }
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(data));
        data->m_curChannelInfo.m_nChannelID = kChannel;
        data->m_curChannelInfo.m_strChannelName = text;
        data->m_curAnchorInfo.m_strAnchorText = text;
        data->m_strChannelNotice = text;
    }

    ~LumoWindowsTextTest() override { ShowDataManager::release(); }
};

TEST_F(LumoWindowsTextTest, OutsideTextsAreShownAsWrittenWithoutPlaceholders)
{
    struct Window
    {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    const Window windows[] = {
        {"user card",
         [] {
             auto card = std::make_unique<lumo::UserCardWindow>();
             EXPECT_TRUE(card->setUser(kUser));
             return std::unique_ptr<QWidget>(std::move(card));
         }},
        {"channel information",
         [] {
             auto info = std::make_unique<lumo::ChannelInfoWindow>();
             info->setChannel(kChannel);
             return std::unique_ptr<QWidget>(std::move(info));
         }},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        const std::unique_ptr<QWidget> window = w.make();
        window->show();
        window->grab();
        testsupport::ShownText shown;
        testsupport::inspectShownText(window.get(), kHostile, kTag, shown);
        EXPECT_TRUE(shown.seenLiterally);
        EXPECT_TRUE(shown.readAsMarkup.isEmpty())
            << shown.readAsMarkup.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(shown.shownEscaped.isEmpty())
            << shown.shownEscaped.join(QLatin1Char('\n')).toStdString();
        const QStringList placeholders = placeholdersShown(window.get());
        EXPECT_TRUE(placeholders.isEmpty()) << placeholders.join(QLatin1Char('\n')).toStdString();
    }
}

// Texts of 150 characters, markup-like and with few spaces, as a hostile
// service may send them: every line of both windows fits its label (broken
// into lines and shortened with "…", never cut at the window's edge or
// through the middle of a line), and both windows keep their width.
TEST_F(LumoWindowsTextTest, LongTextsStayInsideTheirLabels)
{
    const QString longHostile = (kHostile + QStringLiteral("名字很长的用户&amp;<i>")).repeated(4).left(150);
    fillRoom(longHostile);
    lumo::UserCardWindow card;
    ASSERT_TRUE(card.setUser(kUser));
    card.showAt(QPoint(10, 10), nullptr);
    lumo::ChannelInfoWindow info;
    info.setChannel(kChannel);
    emit DataIntActGlobalSignal::instance()->UpDataUI_GetChannelNotice_signle(longHostile);
    info.show();
    info.setChannel(kChannel);
    for (QWidget* window : {static_cast<QWidget*>(&card), static_cast<QWidget*>(&info)}) {
        SCOPED_TRACE(window->objectName().toStdString());
        // The labels' new heights reach the window with its next layout.
        testsupport::ShownText shown;
        testsupport::qtWaitUntil(
            [&] {
                shown = testsupport::ShownText();
                testsupport::inspectShownText(window, longHostile, kTag, shown);
                return shown.cutOff.isEmpty();
            },
            5000);
        EXPECT_TRUE(shown.cutOff.isEmpty()) << shown.cutOff.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(shown.seenLiterally);
        EXPECT_TRUE(shown.readAsMarkup.isEmpty())
            << shown.readAsMarkup.join(QLatin1Char('\n')).toStdString();
        EXPECT_LE(window->width(), 360);
    }
    const auto* sign = card.findChild<QLabel*>(QStringLiteral("m_signLabel"));
    ASSERT_NE(sign, nullptr);
    EXPECT_TRUE(sign->text().endsWith(QChar(0x2026))) << sign->text().toStdString();
    EXPECT_TRUE(sign->toolTip().contains(longHostile.toHtmlEscaped().left(20)));
}

TEST_F(LumoWindowsTextTest, TheirCloseButtonsReadInChineseAfterTheProgramsSetUp)
{
    QTranslator* translator = QtTranslations::install(*qApp);
    ASSERT_NE(translator, nullptr);
    lumo::UserCardWindow card;
    lumo::ChannelInfoWindow info;
    for (QWidget* window : {static_cast<QWidget*>(&card), static_cast<QWidget*>(&info)}) {
        const auto* buttons = window->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        ASSERT_NE(buttons->button(QDialogButtonBox::Close), nullptr);
        EXPECT_EQ(buttons->button(QDialogButtonBox::Close)->text().toStdString(), "关闭");
    }
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

// The card that hovering a user opens is a card: no title bar of its own
// (with minimise and maximise buttons), and opened beside a pointer at the
// screen's edge it stays whole on the screen.
TEST_F(LumoWindowsTextTest, TheUserCardHasNoTitleBarAndStaysWholeOnTheScreen)
{
    lumo::UserCardWindow card;
    ASSERT_TRUE(card.setUser(kUser));
    EXPECT_TRUE(card.windowFlags() & Qt::FramelessWindowHint);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    card.showAt(screen.bottomRight() - QPoint(10, 10), nullptr);
    ASSERT_TRUE(card.isVisible());
    EXPECT_TRUE(screen.contains(card.frameGeometry()))
        << card.x() << "," << card.y() << " " << card.width() << "x" << card.height();
}
