#pragma once

#include "ChatCoreExport.h"

#include <QWidget>

class QVBoxLayout;
class QWebView;

// A container for one chat web page. The caller sets the whole page with
// InsertHtml and then drives it through the page's script functions
// clearText, InsertChatInfor, SoundPlay and ScrollControl.
//
// The page may run its own script but reaches nothing outside itself: it
// loads only local URLs (qrc:, file:, data:), follows no link, opens no
// window and gets script calls only while it shows our own content.
class CHATCORE_EXPORT WebKitWidget : public QWidget
{
    Q_OBJECT

public:
    explicit WebKitWidget(QWidget* parent = nullptr);
    ~WebKitWidget() override;

    // Replaces the whole page (no base URL).
    void InsertHtml(QString html);
    QString GetChatWebPageHtml();
    // clearText()
    void ClearInfor();
    // Hands one message's HTML to the page's InsertChatInfor as one string
    // argument that arrives unchanged, then repaints. The HTML is shown as
    // HTML: text from users must be escaped before it enters it.
    void InsertChatInfor(QString html);
    // The current time (" hh:mm:ss", red) through InsertChatInfor.
    void InsertCurrectTime();
    // SoundPlay("10")
    void InsertSoundBubble();
    // ScrollControl()
    void ScrollControl();

    QWebView* webView() const { return m_webView; }

private:
    QVBoxLayout* m_layout; // owned by the widget
    QWebView* m_webView;   // child
};
