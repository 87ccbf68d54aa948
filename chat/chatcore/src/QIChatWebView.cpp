/*
 * Drives a chat page in two ways: most methods call one of the page's script functions by name,
 * while AppendChatHtml edits the document directly with cleaned markup. Whenever the contents
 * change size, the frame's signal leads to contentsSizeChanged, which moves the view to the
 * bottom.
 */
#include "QIChatWebView.h"

#include "ChatWebPage.h"
#include "InertHtml.h"

#include <QDateTime>
#include <QFile>
#include <QWebElement>
#include <QWebFrame>

namespace {

ChatWebPage* chatPage(QWebView* view)
{
    // The cast is unchecked and relies on the constructor having installed a ChatWebPage;
    // replacing the page with another type would break it.
    return static_cast<ChatWebPage*>(view->page());
}

} // namespace

QIChatWebView::QIChatWebView(QWidget* parent) : QWebView(parent), m_inert(new InertHtml(this))
{
    // The page must be set before its main frame is configured and connected, since the frame
    // belongs to the page.
    setPage(new ChatWebPage(this));
    load(chatPageUrl());
    QWebFrame* frame = page()->mainFrame();
    frame->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    connect(frame, &QWebFrame::contentsSizeChanged, this, &QIChatWebView::contentsSizeChanged);
}

QUrl QIChatWebView::chatPageUrl()
{
    // QFile names a resource with ":/", while a URL to the same resource needs "qrc:/".
    if (QFile::exists(QStringLiteral(":/chat/skin/chatSkin/test.html"))) {
        return QUrl(QStringLiteral("qrc:/chat/skin/chatSkin/test.html"));
    }
    return QUrl(QStringLiteral("qrc:/chatcore/chatpage.html"));
}

void QIChatWebView::ClearInfor()
{
    chatPage(this)->callFunction(QStringLiteral("clearText"));
}

void QIChatWebView::InsertChatInfor(QString html)
{
    chatPage(this)->callFunction(QStringLiteral("InsertChatInfor"), html);
}

void QIChatWebView::InsertCurrectTime()
{
    InsertChatInfor(chatTimeStampHtml(QDateTime::currentDateTime()));
}

void QIChatWebView::InsertSoundBubble()
{
    chatPage(this)->callFunction(QStringLiteral("SoundPlay"), QStringLiteral("10"));
}

void QIChatWebView::ScrollControl()
{
    chatPage(this)->callFunction(QStringLiteral("ScrollControl"));
}

void QIChatWebView::AppendChatHtml(QString html)
{
    if (!chatPage(this)->isOwnPage()) {
        return;
    }
    // The chat page runs script; what is appended straight into it must not.
    const QString inert = m_inert->clean(html);
    // The matches are collected before anything is added, so a "talkpane" DIV inside the new
    // fragment is not itself appended to.
    const QWebElementCollection all = page()->mainFrame()->findAllElements(QStringLiteral("*"));
    for (QWebElement element : all) {
        if (element.tagName() == QLatin1String("DIV") &&
            element.attribute(QStringLiteral("id")) == QLatin1String("talkpane")) {
            element.appendInside(inert);
        }
    }
}

void QIChatWebView::contentsSizeChanged(QSize /*size*/)
{
    QWebFrame* frame = page()->mainFrame();
    frame->setScrollBarValue(Qt::Vertical, frame->scrollBarMaximum(Qt::Vertical));
}
