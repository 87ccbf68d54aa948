/*
 * Hosts a web page in a dialog and lets scripts of the configured service page call two functions,
 * CloseWidget and Recharge. The calls pass through a small bridge object, which forwards them to
 * the window. Whenever the page's script window is cleared, SlotWebFrameAddJsObject offers the
 * bridge again if the document comes from the service. IsServicePage decides that, and also which
 * addresses Recharge may hand to the desktop.
 */
#include "NobleAndWardWidget.h"

#include "LumoPushButtonEx.h"
#include "LumoWebView.h"
#include "NobleScriptBridge.h"
#include "WebApiSettings.h"
#include "WindowSetup.h"
#include "ui_NobleAndWardWidget.h"

#include <QDesktopServices>
#include <QPixmap>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSecurityOrigin>
#include <QWebView>

namespace widgetkit {
namespace detail {

NobleScriptBridge::NobleScriptBridge(NobleAndWardWidget* owner) : QObject(owner), m_owner(owner) {}

void NobleScriptBridge::CloseWidget()
{
    // The QPointer turns null once the window is gone, so a late script call does nothing.
    if (m_owner) {
        m_owner->CloseWidget();
    }
}

void NobleScriptBridge::Recharge(QString url)
{
    if (m_owner) {
        m_owner->Recharge(url);
    }
}

bool isWebScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace detail
} // namespace widgetkit

namespace {

const char kClosePicture[] = ":/nobleandwardwidget/but_tclose_nor";
const char kTitlePicture[] = ":/nobleandwardwidget/ico_set";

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
    // Has to be connected before a page loads: the bridge is lost with each cleared script window
    // and must be added anew.
    connect(m_webView->page()->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this,
            &NobleAndWardWidget::SlotWebFrameAddJsObject);
    m_webView->page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    connect(m_webView, &QWebView::linkClicked, this, &NobleAndWardWidget::Slot_lick);
}

NobleAndWardWidget::~NobleAndWardWidget() = default;

bool NobleAndWardWidget::IsServicePage(const QUrl& url)
{
    // Plain http and addresses with a user name or password part are refused before the host is
    // compared.
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https") ||
        !url.userInfo().isEmpty()) {
        return false;
    }
    // The configured host exactly, on the configured port (443 unless the
    // setting names one): no sub-domain, no neighbour on another port.
    const QUrl service(QStringLiteral("https://") + WebApiSettings::current().webApiHost);
    // An empty or malformed host setting makes every address fail.
    if (!service.isValid() || service.host().isEmpty()) {
        return false;
    }
    // With a setting that names port 8443, an address without a port counts as 443 and is refused.
    return url.host().compare(service.host(), Qt::CaseInsensitive) == 0 &&
           url.port(443) == service.port(443);
}

void NobleAndWardWidget::CloseWidget()
{
    close();
}

void NobleAndWardWidget::SlotWebFrameAddJsObject()
{
    // Called for every document the frame commits, redirects included. The
    // document's security origin is where it really came from; the address
    // asked for (requestedUrl()) may have been redirected anywhere.
    QWebFrame* frame = m_webView->page()->mainFrame();
    const QWebSecurityOrigin origin = frame->securityOrigin();
    QUrl document;
    document.setScheme(origin.scheme());
    document.setHost(origin.host());
    // The origin reports port 0 for the scheme's default; left unset, the port counts as 443 in
    // IsServicePage.
    if (origin.port() > 0) {
        document.setPort(origin.port());
    }
    if (!IsServicePage(document)) {
        return;
    }
    frame->addToJavaScriptWindowObject(QStringLiteral("NobleAndWardWidget"), m_pBridge);
}

void NobleAndWardWidget::Slot_lick(QUrl url)
{
    // The page delegates all links, so a link that is not loaded here leads nowhere.
    if (!widgetkit::detail::isWebScheme(url)) {
        return;
    }
    m_webView->load(url);
}

void NobleAndWardWidget::Recharge(QString url)
{
    // Strict parsing makes a malformed address invalid instead of repairing it, so IsServicePage
    // refuses it.
    const QUrl address(url, QUrl::StrictMode);
    if (!IsServicePage(address)) {
        return;
    }
    QDesktopServices::openUrl(address);
}
