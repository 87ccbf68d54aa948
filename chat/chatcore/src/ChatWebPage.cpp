/*
 * Runs the chat page's script functions while limiting what the page can load or open. The
 * constructor sets the network and script limits once. Each callFunction builds a guarded call and
 * passes it to runScript, which evaluates it only when isOwnPage agrees. The overrides answer the
 * page's requests for navigation, dialogs, windows and plug-ins.
 */
#include "ChatWebPage.h"

#include "ChatHtml.h"
#include "LocalOnlyNetworkAccess.h"

#include <QDateTime>
#include <QWebFrame>
#include <QWebSettings>

ChatWebPage::ChatWebPage(QObject* parent) : QWebPage(parent)
{
    // Nothing the chat page holds can reach the network.
    setNetworkAccessManager(
        new LocalOnlyNetworkAccess({QStringLiteral("qrc"), QStringLiteral("file"),
                                    QStringLiteral("data"), QStringLiteral("about")},
                                   this));
    // acceptNavigationRequest relies on this policy to refuse clicks on local links, since its own
    // URL test would let them through.
    setLinkDelegationPolicy(QWebPage::DelegateAllLinks);

    QWebSettings* s = settings();
    s->setAttribute(QWebSettings::JavascriptEnabled, true);
    s->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebSettings::JavascriptCanCloseWindows, false);
    s->setAttribute(QWebSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebSettings::PluginsEnabled, false);
    s->setAttribute(QWebSettings::JavaEnabled, false);
    s->setAttribute(QWebSettings::DeveloperExtrasEnabled, false);
    s->setAttribute(QWebSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebSettings::OfflineStorageDatabaseEnabled, false);
    s->setAttribute(QWebSettings::OfflineWebApplicationCacheEnabled, false);
    s->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebSettings::XSSAuditingEnabled, true);
}

bool ChatWebPage::isLocalUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // These are the same four schemes that the constructor gives the network manager; change both
    // together, or the page could navigate to URLs it cannot load.
    return scheme == QLatin1String("qrc") || scheme == QLatin1String("file") ||
           scheme == QLatin1String("data") || scheme == QLatin1String("about");
}

bool ChatWebPage::isOwnPage() const
{
    const QUrl url = mainFrame()->url();
    // A page set as HTML without a base URL shows as empty or about:blank.
    return url.isEmpty() || isLocalUrl(url);
}

void ChatWebPage::runScript(const QString& script)
{
    // On any other page the script is dropped silently, and the caller gets no sign of it.
    if (isOwnPage()) {
        mainFrame()->evaluateJavaScript(script);
    }
}

void ChatWebPage::callFunction(const QString& name)
{
    // typeof gives 'undefined' for a missing function, where a direct call would throw. The name
    // goes into the script unescaped, so it must be a plain function name.
    runScript(QStringLiteral("if (typeof %1 === 'function') { %1(); }").arg(name));
}

void ChatWebPage::callFunction(const QString& name, const QString& argument)
{
    // Both values go in through one arg call because chained calls would also replace a "%1"
    // inside the message. scriptString adds the quotes: the argument a"b arrives in the script as
    // "a\"b".
    runScript(QStringLiteral("if (typeof %1 === 'function') { %1(%2); }")
                  .arg(name, ChatHtml::scriptString(argument)));
}

bool ChatWebPage::acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request,
                                          NavigationType type)
{
    // The base delegates link clicks to the application (linkClicked) and
    // follows none of them; any other navigation stays on local URLs. Setting
    // the page as HTML navigates to its (empty) base URL.
    const bool accepted = QWebPage::acceptNavigationRequest(frame, request, type);
    // Both answers must be yes: the base refuses delegated clicks, and this test refuses URLs that
    // are not local. An empty URL has no scheme, so isLocalUrl alone would refuse pages set as
    // HTML.
    return accepted && (request.url().isEmpty() || isLocalUrl(request.url()));
}

// The base version would open a modal message box and hold up the chat window.
void ChatWebPage::javaScriptAlert(QWebFrame*, const QString&) {}

bool ChatWebPage::javaScriptConfirm(QWebFrame*, const QString&)
{
    // The script sees this as the user pressing Cancel.
    return false;
}

bool ChatWebPage::javaScriptPrompt(QWebFrame*, const QString&, const QString&, QString*)
{
    // With false, the script's prompt() returns null and the result argument is not read.
    return false;
}

void ChatWebPage::javaScriptConsoleMessage(const QString&, int, const QString&) {}

QWebPage* ChatWebPage::createWindow(WebWindowType)
{
    // With no page returned, a request for a new window opens nothing.
    return nullptr;
}

QObject* ChatWebPage::createPlugin(const QString&, const QUrl&, const QStringList&,
                                   const QStringList&)
{
    return nullptr;
}

QString chatTimeStampHtml(const QDateTime& now)
{
    // The format's leading space is kept, so five past nine gives " 09:05:00".
    return QStringLiteral("<font color='red' size='4'>%1</font>")
        .arg(now.toString(QStringLiteral(" hh:mm:ss")));
}
