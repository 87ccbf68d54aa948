#include "LumoWebView.h"

#include <QPalette>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSecurityOrigin>
#include <QWebSettings>

LumoWebView::LumoWebView(QWidget* parent) : QWebView(parent)
{
    setContextMenuPolicy(Qt::NoContextMenu);
    QWebSettings* s = settings();
    s->setAttribute(QWebSettings::PluginsEnabled, false);
    s->setAttribute(QWebSettings::JavaEnabled, false);
    s->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebSettings::DeveloperExtrasEnabled, false);
    // The window object is rebuilt for every page; the bridge is offered
    // again each time, to that page only if its address is allowed.
    connect(page()->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this,
            &LumoWebView::exposeScriptObject);
}

LumoWebView::~LumoWebView() = default;

void LumoWebView::SetScriptObject(const QString& name, QObject* object,
                                  const QStringList& allowedHosts)
{
    m_objectName = name;
    m_object = object;
    m_allowedHosts.clear();
    for (const QString& host : allowedHosts) {
        if (!host.trimmed().isEmpty()) {
            m_allowedHosts.append(host.trimmed().toLower());
        }
    }
}

bool LumoWebView::MayUseScriptObject(const QUrl& page) const
{
    const QString scheme = page.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        return false;
    }
    return m_allowedHosts.contains(page.host().toLower());
}

void LumoWebView::exposeScriptObject()
{
    if (!m_object || m_objectName.isEmpty()) {
        return;
    }
    QWebFrame* frame = page()->mainFrame();
    // Called for every document the frame commits, redirects included. The
    // document's security origin is where it really came from; the address
    // asked for (requestedUrl()) may have been redirected anywhere.
    const QWebSecurityOrigin origin = frame->securityOrigin();
    QUrl address;
    address.setScheme(origin.scheme());
    address.setHost(origin.host());
    if (MayUseScriptObject(address)) {
        frame->addToJavaScriptWindowObject(m_objectName, m_object);
    }
}

void LumoWebView::SetTransparentBackground(bool transparent)
{
    QPalette pal = palette();
    pal.setBrush(QPalette::Base, transparent ? QBrush(Qt::transparent) : QBrush(Qt::white));
    page()->setPalette(pal);
    setAttribute(Qt::WA_OpaquePaintEvent, !transparent);
}
