/*
 * Wraps a web view whose document the caller supplies through InsertHtml, then changes it by
 * calling script functions by name. Those functions must be defined by the loaded document, so it
 * has to be loaded before messages are inserted.
 */
#include "WebKitWidget.h"

#include "ChatWebPage.h"

#include <QDateTime>
#include <QVBoxLayout>
#include <QWebFrame>
#include <QWebView>

namespace {

ChatWebPage* chatPage(QWebView* view)
{
    return static_cast<ChatWebPage*>(view->page());
}

} // namespace

WebKitWidget::WebKitWidget(QWidget* parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_webView(new QWebView(this))
{
    // chatPage() casts without a check and depends on this page type being installed.
    m_webView->setPage(new ChatWebPage(m_webView));
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 1, 0, 1);
    m_layout->addWidget(m_webView);

    QPalette pal = palette();
    // With alpha 0 the base is fully transparent, so the red does not show.
    pal.setBrush(QPalette::Base, QColor(255, 0, 0, 0));
    setPalette(pal);
}

WebKitWidget::~WebKitWidget() = default;

void WebKitWidget::InsertHtml(QString html)
{
    m_webView->setHtml(html, QUrl());
}

QString WebKitWidget::GetChatWebPageHtml()
{
    // Serialises the document as it stands now, including changes made by script since loading.
    return m_webView->page()->mainFrame()->toHtml();
}

void WebKitWidget::ClearInfor()
{
    chatPage(m_webView)->callFunction(QStringLiteral("clearText"));
}

void WebKitWidget::InsertChatInfor(QString html)
{
    chatPage(m_webView)->callFunction(QStringLiteral("InsertChatInfor"), html);
    update();
}

void WebKitWidget::InsertCurrectTime()
{
    InsertChatInfor(chatTimeStampHtml(QDateTime::currentDateTime()));
}

void WebKitWidget::InsertSoundBubble()
{
    chatPage(m_webView)->callFunction(QStringLiteral("SoundPlay"), QStringLiteral("10"));
}

void WebKitWidget::ScrollControl()
{
    chatPage(m_webView)->callFunction(QStringLiteral("ScrollControl"));
}
