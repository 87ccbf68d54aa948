#include "NobleAndWardWidget.h"

#include "LumoPushButtonEx.h"
#include "LumoWebView.h"
#include "NobleScriptBridge.h"
#include "WebApiSettings.h"
#include "WindowSetup.h"
#include "ui_NobleAndWardWidget.h"

#include <QDesktopServices>
#include <QHostAddress>
#include <QPixmap>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

namespace widgetkit {
namespace detail {

NobleScriptBridge::NobleScriptBridge(NobleAndWardWidget* owner) : QObject(owner), m_owner(owner) {}

void NobleScriptBridge::Recharge(QString url)
{
    if (m_owner) {
        m_owner->Recharge(url);
    }
}

} // namespace detail
} // namespace widgetkit

namespace {

const char kClosePicture[] = ":/nobleandwardwidget/but_tclose_nor";
const char kTitlePicture[] = ":/nobleandwardwidget/ico_set";

// The host part of "host[:port]".
QString hostOf(const QString& hostAndPort)
{
    return QUrl(QStringLiteral("http://") + hostAndPort).host().toLower();
}

// The last two labels of a host name; empty for an address or a bare name.
QString domainOf(const QString& host)
{
    if (host.isEmpty() || !QHostAddress(host).isNull()) {
        return QString();
    }
    const QStringList labels = host.split(QLatin1Char('.'));
    if (labels.size() < 2) {
        return QString();
    }
    return labels.mid(labels.size() - 2).join(QLatin1Char('.'));
}

} // namespace

NobleAndWardWidget::NobleAndWardWidget(QWidget* parent)
    : DropShadowWidget(parent), ui(std::make_unique<Ui::NobleAndWardWidget>())
{
    ui->setupUi(this);
    m_webView = ui->m_webView;
    widgetkit::detail::makeToolWindow(this, true);

    const QString close = QString::fromLatin1(kClosePicture);
    ui->m_closeBtn1->setNorPic(close);
    ui->m_closeBtn1->setEntPic(close);
    ui->m_closeBtn1->setPrePic(close);
    ui->m_closeBtn1->show();
    const QPixmap title(QString::fromLatin1(kTitlePicture));
    if (!title.isNull()) {
        ui->m_picLabel1->setPixmap(title);
    }
    connect(ui->m_closeBtn1, SIGNAL(clicked()), this, SLOT(CloseWidget()));

    m_pBridge = new widgetkit::detail::NobleScriptBridge(this);
    connect(m_webView->page()->mainFrame(), SIGNAL(javaScriptWindowObjectCleared()), this,
            SLOT(SlotWebFrameAddJsObject()));
    m_webView->page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    connect(m_webView, SIGNAL(linkClicked(QUrl)), this, SLOT(Slot_lick(QUrl)));
}

NobleAndWardWidget::~NobleAndWardWidget() = default;

bool NobleAndWardWidget::IsServicePage(const QUrl& url)
{
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        return false;
    }
    const QString host = url.host().toLower();
    const QString serviceHost = hostOf(WebApiSettings::current().webApiHost);
    if (host.isEmpty() || serviceHost.isEmpty()) {
        return false;
    }
    if (host == serviceHost) {
        return true;
    }
    const QString domain = domainOf(serviceHost);
    return !domain.isEmpty() && (host == domain || host.endsWith(QLatin1Char('.') + domain));
}

void NobleAndWardWidget::CloseWidget()
{
    close();
}

void NobleAndWardWidget::SlotWebFrameAddJsObject()
{
    QWebFrame* frame = m_webView->page()->mainFrame();
    // While a page loads, requestedUrl() is the page being loaded; url() may
    // still name the previous one.
    const QUrl page = frame->requestedUrl().isEmpty() ? frame->url() : frame->requestedUrl();
    if (!IsServicePage(page)) {
        return;
    }
    frame->addToJavaScriptWindowObject(QStringLiteral("NobleAndWardWidget"), m_pBridge);
}

void NobleAndWardWidget::Slot_lick(QUrl url)
{
    m_webView->load(url);
}

void NobleAndWardWidget::Recharge(QString url)
{
    const QUrl address(url, QUrl::StrictMode);
    if (!IsServicePage(address)) {
        return;
    }
    QDesktopServices::openUrl(address);
}
