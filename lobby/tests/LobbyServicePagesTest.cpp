// Every page the client opens, opened by the client's own code against the
// loopback service program with the settings the run command writes (HTTPS,
// the run's certificate authority trusted through webapi.ini) and a user
// signed in through the data library: each category tab of the lobby, the
// search page, the noble page of the anchor card and the recharge page show
// their own content with their pictures, never a "not found".

#include "AnchorInfoWidget.h"
#include "CoreTestEnvironment.h"
#include "DataManager.h"
#include "Hall.h"
#include "LobbyPages.h"
#include "LumoPushButtonEx.h"
#include "LumoWebView.h"
#include "NobleAndWardWidget.h"
#include "QLoginManger.h"
#include "QUserManger.h"
#include "ShowDataManager.h"
#include "WebApiSettings.h"
#include "WebSession.h"
#include "giftarea/GiftListWidget.h"
#include "show/ShowDataManagerLocks.h"
#include "testsupport/qt/QtWait.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// The service program beside the test, on ephemeral ports, with a run folder
// of its own and the client's rendered pictures as its picture root.
class PagesServiceProgram
{
public:
    explicit PagesServiceProgram(const QString& runFolder) : m_runFolder(runFolder)
    {
        const QString bin = QCoreApplication::applicationDirPath();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(
            QDir(bin).filePath(QStringLiteral("kora-localservice")),
            {QStringLiteral("--access-port"), QStringLiteral("0"), QStringLiteral("--mts-port"),
             QStringLiteral("0"), QStringLiteral("--lb-port"), QStringLiteral("0"),
             QStringLiteral("--web-port"), QStringLiteral("0"), QStringLiteral("--run-folder"),
             runFolder, QStringLiteral("--picture-root"),
             QDir(bin).filePath(QStringLiteral("skin"))});
        if (!m_process.waitForStarted(10000))
            return;
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line == QLatin1String("ready")) {
                    m_ready = true;
                    return;
                }
                if (line.startsWith(QLatin1String("access ")))
                    m_accessPort = line.section(QLatin1Char(':'), -1).toInt();
            }
            m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        }
    }
    ~PagesServiceProgram()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool ready() const { return m_ready; }
    int accessPort() const { return m_accessPort; }
    // What the run command copies beside the client as its webapi.ini.
    QString clientSettings() const
    {
        return QDir(m_runFolder).filePath(QStringLiteral("client-webapi.ini"));
    }

private:
    QString m_runFolder;
    QProcess m_process;
    bool m_ready = false;
    int m_accessPort = 0;
};

// Stands in for the system browser: records what would have been opened.
class PagesBrowser : public QObject
{
    Q_OBJECT

public:
    PagesBrowser() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~PagesBrowser() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

template <std::size_t N> void copyLoginText(char (&field)[N], const QByteArray& text)
{
    std::memset(field, 0, N);
    std::strncpy(field, text.constData(), N - 1);
}

struct ShownPage
{
    QString text;
    int pictures = 0;
    int loading = 0;
    QStringList broken;
};

ShownPage shownPageOf(QWebView* view)
{
    ShownPage state;
    QWebFrame* frame = view->page()->mainFrame();
    state.text = frame->toPlainText();
    for (QWebElement image : frame->findAllElements(QStringLiteral("img"))) {
        ++state.pictures;
        if (!image.evaluateJavaScript(QStringLiteral("this.complete")).toBool())
            ++state.loading;
        else if (image.evaluateJavaScript(QStringLiteral("this.naturalWidth")).toInt() <= 0)
            state.broken << image.attribute(QStringLiteral("src"));
    }
    return state;
}

class LobbyServicePagesTest : public CoreManagersTest
{
protected:
    void SetUp() override
    {
        if (!QFileInfo(QDir(QCoreApplication::applicationDirPath())
                           .filePath(QStringLiteral("kora-localservice")))
                 .isExecutable())
            GTEST_SKIP() << "this tree does not build kora-localservice";
        m_service = std::make_unique<PagesServiceProgram>(
            QDir::current().filePath(QStringLiteral("service")));
        ASSERT_TRUE(m_service->ready()) << "kora-localservice did not start";
        ASSERT_TRUE(WebApiSettings::loadFile(m_service->clientSettings()));
        ASSERT_EQ(WebApiSettings::requestUrl(HTTP_GET_SUB_CLASS).scheme(), QStringLiteral("https"));

        DataManager::CreateInstance();
        LogonRequest_t request{};
        copyLoginText(request.host, QByteArrayLiteral("127.0.0.1"));
        request.port = m_service->accessPort();
        copyLoginText(request.login_name, QByteArrayLiteral("alice"));
        copyLoginText(request.password, QByteArrayLiteral("alice-pw"));
        request.online_state = 1;
        request.terminal_type = 6;
        QLoginManger::instance()->Send_LoginSever(request);
        ASSERT_TRUE(testsupport::qtWaitUntil(
            [] {
                return !WebSession::token().isEmpty() &&
                       QUserManger::instance()->ownUserId() == kAlice;
            },
            20000))
            << "alice did not sign in";
    }
    void TearDown() override
    {
        m_hall.reset();
        WebApiSettings::resetToDefaults();
    }

    // Waits until the view has loaded a page and its pictures.
    static ShownPage loaded(QWebView* view, QSignalSpy& finished)
    {
        EXPECT_TRUE(testsupport::qtWaitUntil([&] { return finished.count() > 0; }, 20000))
            << "no page loaded";
        ShownPage state;
        testsupport::qtWaitUntil(
            [&] {
                state = shownPageOf(view);
                return state.loading == 0;
            },
            20000);
        return state;
    }

    static constexpr qint64 kAlice = 10001;
    std::unique_ptr<PagesServiceProgram> m_service;
    std::unique_ptr<Hall> m_hall;
};

TEST_F(LobbyServicePagesTest, EveryCategoryTabAndTheSearchShowRoomsWithTheirPictures)
{
    m_hall = std::make_unique<Hall>();
    auto* view = m_hall->findChild<QWebView*>(QStringLiteral("m_hallWebView"));
    ASSERT_NE(view, nullptr);
    // The hall opens on its start page; a tab clicked while that load still
    // runs would count the start page's cancelled load as the tab's.
    QSignalSpy startPage(view, &QWebView::loadFinished);
    loaded(view, startPage);
    // The category list comes from the service; its five tabs appear.
    auto* fifth = m_hall->findChild<LumoPushButtonEx*>(QStringLiteral("m_fiveClassBtn"));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return !fifth->isHidden(); }, 20000))
        << "the category list did not arrive";

    struct Tab
    {
        const char* button;
        const char* title;
    };
    const Tab tabs[] = {{"m_firstClassBtn", "音乐"}, {"m_secondClassBtn", "聊天"},
                        {"m_thirdClassBtn", "游戏"}, {"m_fourClassBtn", "舞蹈"},
                        {"m_fiveClassBtn", "户外"},  {"m_hotBtn", "热门推荐"}};
    for (const Tab& tab : tabs) {
        SCOPED_TRACE(tab.button);
        QSignalSpy finished(view, &QWebView::loadFinished);
        QTest::mouseClick(m_hall->findChild<QWidget*>(QLatin1String(tab.button)), Qt::LeftButton);
        const ShownPage page = loaded(view, finished);
        ASSERT_EQ(finished.count(), 1);
        EXPECT_TRUE(finished.at(0).at(0).toBool());
        EXPECT_TRUE(view->url().scheme() == QLatin1String("https"))
            << view->url().toString().toStdString();
        EXPECT_TRUE(page.text.startsWith(QString::fromUtf8(tab.title))) << page.text.toStdString();
        EXPECT_FALSE(page.text.contains(QStringLiteral("not found")));
        EXPECT_GE(page.pictures, 1) << page.text.toStdString();
        EXPECT_TRUE(page.broken.isEmpty()) << page.broken.join(QLatin1Char(' ')).toStdString();
    }

    QSignalSpy finished(view, &QWebView::loadFinished);
    m_hall->SearchChannel(QStringLiteral("星光"));
    const ShownPage found = loaded(view, finished);
    EXPECT_TRUE(found.text.contains(QStringLiteral("搜索：星光"))) << found.text.toStdString();
    EXPECT_GE(found.pictures, 1);
    EXPECT_TRUE(found.broken.isEmpty());
    // A room entry of the search page enters the room as the room list's do:
    // the click goes to the lobby, which starts entering the room.
    m_hall->show();
    QWebElement entry = view->page()->mainFrame()->findFirstElement(
        QStringLiteral("li.room[data-room=\"1001\"] a .name"));
    ASSERT_FALSE(entry.isNull());
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return !entry.geometry().isEmpty(); }, 10000));
    const QPoint point = entry.geometry().center() - view->page()->mainFrame()->scrollPosition();
    ASSERT_TRUE(view->rect().contains(point));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, point);
    EXPECT_TRUE(testsupport::qtWaitUntil(
        [] { return ShowDataManager::instance()->currentChannelId() == 1001u; }, 10000));
    EXPECT_EQ(m_hall->CurrentPage(), 3); // the waiting page, while the room is entered
}

TEST_F(LobbyServicePagesTest, TheNoblePageKnowsTheUserAndItsRechargeButtonOpensTheRechargePage)
{
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(*ShowDataManager::instance()));
        ANCHOR_INFO& anchor = ShowDataManager::instance()->m_curAnchorInfo;
        anchor.m_Anchor_id = 10003;
        anchor.m_nUserID = 10003;
        anchor.m_strAnchorText = QStringLiteral("主播Carol%1");
    }
    ShowDataManager::instance()->setCurrentChannelId(1001);
    ShowDataManager::instance()->GetCurUserInfoFromIM();
    PagesBrowser browser;
    AnchorInfoWidget card;
    QTest::mouseClick(card.findChild<LumoPushButtonEx*>(QStringLiteral("m_nobleSysBtn")),
                      Qt::LeftButton);
    NobleAndWardWidget* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* noble = qobject_cast<NobleAndWardWidget*>(top))
            window = noble;
    ASSERT_NE(window, nullptr);
    QSignalSpy finished(window->m_webView, &QWebView::loadFinished);
    const ShownPage page = loaded(window->m_webView, finished);
    EXPECT_TRUE(page.text.contains(QStringLiteral("Alice，您现在是男爵")))
        << page.text.toStdString();
    EXPECT_TRUE(page.text.contains(QStringLiteral("为主播 主播Carol%1")))
        << page.text.toStdString();
    EXPECT_GE(page.pictures, 10); // the seven titles and the three guard offers
    EXPECT_TRUE(page.broken.isEmpty()) << page.broken.join(QLatin1Char(' ')).toStdString();

    // The page's buttons reach the window through its script object.
    window->m_webView->page()->mainFrame()->evaluateJavaScript(
        QStringLiteral("document.querySelector('.offer button').click()"));
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.first(), QUrl(GiftListWidget::RechargeAddress()));

    // The recharge page as the browser opens it.
    QWebView recharge;
    QSignalSpy rechargeLoaded(&recharge, &QWebView::loadFinished);
    recharge.load(QUrl(GiftListWidget::RechargeAddress()));
    const ShownPage pay = loaded(&recharge, rechargeLoaded);
    EXPECT_TRUE(rechargeLoaded.at(0).at(0).toBool());
    EXPECT_TRUE(pay.text.startsWith(QStringLiteral("充值中心"))) << pay.text.toStdString();

    window->m_webView->page()->mainFrame()->evaluateJavaScript(
        QStringLiteral("document.querySelector('.box button').click()"));
    EXPECT_FALSE(window->isVisible());
}

} // namespace

#include "LobbyServicePagesTest.moc"
