#pragma once

#include <QFile>
#include <QSignalSpy>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

// The library's own chat page, as the host program would hand it over.
inline QString shippedChatPage()
{
    QFile file(QStringLiteral(":/chatcore/chatpage.html"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// Runs a page-setting call and waits (bounded) until the page has loaded.
template <typename SetPage> bool loadAndWait(QWebView* view, SetPage setPage)
{
    QSignalSpy finished(view, &QWebView::loadFinished);
    setPage();
    return finished.count() > 0 || finished.wait(10000);
}

inline QVariant evalJs(QWebView* view, const QString& script)
{
    return view->page()->mainFrame()->evaluateJavaScript(script);
}

inline QWebElement talkpane(QWebView* view)
{
    return view->page()->mainFrame()->findFirstElement(QStringLiteral("#talkpane"));
}

// The messages in the talk pane, one DIV each.
inline QWebElementCollection messages(QWebView* view)
{
    return view->page()->mainFrame()->findAllElements(QStringLiteral("#talkpane > div"));
}
