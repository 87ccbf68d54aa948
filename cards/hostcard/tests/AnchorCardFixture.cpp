/*
 * Runs the anchor card against a local image server and a room record that the test writes itself.
 * The constructor starts the server and points the web settings to it before it creates the card.
 * A test then calls setAnchor and announceAnchor, which sends the signal from another thread and
 * processes events until the refresh and its download are over. After that the finders give access
 * to the card's widgets, and paintCard brings the width-dependent name up to date.
 */
#include "AnchorCardFixture.h"

#include "BackgroundDownload.h"
#include "DataIntActGlobalSignal.h"
#include "LumoLabelTip.h"
#include "LumoProgressBar.h"
#include "LumoPushButtonEx.h"
#include "ShowDataManager.h"
#include "WebApiSettings.h"
#include "show/ShowDataManagerLocks.h"
#include "testsupport/qt/PngBytes.h"
#include "testsupport/qt/QtWait.h"

#include <QCoreApplication>
#include <QImage>
#include <QMutexLocker>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

AnchorCardFixture::AnchorCardFixture()
{
    EXPECT_TRUE(m_imageHost.start());
    WebApiSettings::Values values = WebApiSettings::current();
    // The server has to be started before this, since its port becomes part of the image host.
    values.imageHost = QStringLiteral("127.0.0.1:%1").arg(m_imageHost.serverPort());
    values.imageScheme = WebApiSettings::Scheme::Http;
    WebApiSettings::apply(values);

    auto* layout = new QVBoxLayout(&m_host);
    layout->setContentsMargins(0, 0, 0, 0);
    m_card = new AnchorInfoWidget(&m_host);
    layout->addWidget(m_card);
    m_host.setFixedSize(300, 84);
    m_host.move(200, 150);
    m_host.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_host));
}

AnchorCardFixture::~AnchorCardFixture()
{
    // The settings outlive the fixture, so without this later tests would still ask this fixture's
    // stopped server.
    WebApiSettings::resetToDefaults();
}

void AnchorCardFixture::setAnchor(const AnchorSpec& spec)
{
    // The record is written under the manager's own lock, as other threads may use it.
    QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
    ANCHOR_INFO& anchor = manager().m_curAnchorInfo;
    anchor.m_Anchor_id = spec.id;
    anchor.m_nUserID = spec.id;
    anchor.m_strAnchorText = spec.name;
    anchor.m_nAnchorLevel = spec.level;
    anchor.m_nAnchorValue2 = spec.level;
    anchor.m_nAnchorValue3 = spec.growValue;
    anchor.m_nAnchorValue4 = spec.nextLevelNeed;
    anchor.m_nAnchorValue1 = spec.unionId;
    anchor.m_nLumonum = spec.publicNumber;
    // Clearing the field and copying at most its size minus one keeps a terminator in place and
    // leaves no tail of a longer earlier id.
    std::memset(anchor.m_szAnchorData, 0, sizeof(anchor.m_szAnchorData));
    std::memcpy(anchor.m_szAnchorData, spec.headPicture.constData(),
                std::min<std::size_t>(spec.headPicture.size(), sizeof(anchor.m_szAnchorData) - 1));
}

void AnchorCardFixture::announceAnchor()
{
    // A signal from another thread only queues the card's slot, so after the join the refresh has
    // yet to run; the event calls below start it.
    std::thread([] { DataIntActGlobalSignal::instance()->UpDataUI_GetAnchorInfo(); }).join();
    // The queued call runs the card's refresh; its picture download runs in
    // the background and reports back to the card.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    testsupport::qtWaitUntil([] { return commonutil::waitForBackgroundDownloads(0); });
    // A second round lets the card handle what the finished download reported.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QByteArray AnchorCardFixture::pngOf(const QSize& size)
{
    return testsupport::pngBytes(size, Qt::darkCyan);
}

void AnchorCardFixture::serveHeadPicture(const QByteArray& path, const QSize& size)
{
    m_imageHost.setResponse(path, testsupport::HttpResponse::file(pngOf(size)));
}

int AnchorCardFixture::getsOf(const QByteArray& path) const
{
    const auto requests = m_imageHost.requests(path);
    // Only GET requests count, so a request by another method for the same path does not change
    // the result.
    return int(std::count_if(requests.begin(), requests.end(),
                             [](const auto& r) { return r.method == "GET"; }));
}

QLabel* AnchorCardFixture::label(const char* name) const
{
    // The lookup goes by object name and type; if either does not match, the result is null.
    return m_card->findChild<QLabel*>(name);
}

LumoLabelTip* AnchorCardFixture::tipLabel(const char* name) const
{
    return m_card->findChild<LumoLabelTip*>(name);
}

LumoProgressBar* AnchorCardFixture::progressBar() const
{
    return m_card->findChild<LumoProgressBar*>("m_levProgressBar");
}

LumoPushButtonEx* AnchorCardFixture::button(const char* name) const
{
    return m_card->findChild<LumoPushButtonEx*>(name);
}

QSize AnchorCardFixture::headPictureSize() const
{
    return label("m_anchorPicLabel")->pixmap(Qt::ReturnByValue).size();
}

void AnchorCardFixture::paintCard()
{
    // The first paint may change the name label's width and text, which asks for a new layout; the
    // second round paints the settled state.
    for (int i = 0; i < 2; ++i) {
        QCoreApplication::sendPostedEvents();
        m_card->repaint();
    }
}

void AnchorCardFixture::setCardWidth(int width)
{
    // The host's layout has no margins and holds just the card, so the card takes exactly this
    // width.
    m_host.setFixedSize(width, 84);
    QCoreApplication::sendPostedEvents();
    paintCard();
}
