#include "qnoticeedwebview.h"

#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

qnoticeedwebview::qnoticeedwebview(QWidget* parent) : QWebView(parent)
{
    page()->mainFrame()->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    // A notice is text: it needs no script, plug-in or remote content.
    settings()->setAttribute(QWebSettings::JavascriptEnabled, false);
    settings()->setAttribute(QWebSettings::PluginsEnabled, false);
    setHtml(PageHead(), QUrl());
}

qnoticeedwebview::~qnoticeedwebview() = default;

QString qnoticeedwebview::PageHead()
{
    return QStringLiteral(
        "<html><head><meta http - equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" "
        "/>\t\t\t<title>聊天区</title>\t\t<link rel=\"stylesheet\" type=\"text/css\" "
        "href=\"qrc:/MicOrderWidget/style\" />\t</head>");
}

void qnoticeedwebview::contextMenuEvent(QContextMenuEvent*)
{
    // No menu at all on a right click.
}

void qnoticeedwebview::LockScreen() {}

void qnoticeedwebview::ClearScreen()
{
    setHtml(QString(), QUrl());
    setHtml(PageHead() + QStringLiteral("<body>"), QUrl());
}

void qnoticeedwebview::Copy()
{
    // The selection is not put anywhere.
}

void qnoticeedwebview::SelectAlll()
{
    triggerPageAction(QWebPage::SelectAll);
}

void qnoticeedwebview::RejectMessage() {}

void qnoticeedwebview::RejectPicAndEmo() {}
