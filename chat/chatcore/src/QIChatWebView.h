#pragma once

#include <QWebView>

class InertHtml;

// A chat web view that loads the chat page itself and keeps the newest
// message in sight. The page is the host program's
// "qrc:/chat/skin/chatSkin/test.html" when the host ships one, else the
// library's own minimal page with the same script functions.
class QIChatWebView : public QWebView
{
    Q_OBJECT

public:
    explicit QIChatWebView(QWidget* parent = nullptr);

    // The page this view loads (see above).
    static QUrl chatPageUrl();

    void ClearInfor();
    void InsertChatInfor(QString html);
    void InsertCurrectTime();
    void InsertSoundBubble();
    void ScrollControl();
    // Appends the HTML inside every DIV whose id is "talkpane", as its last
    // content. Formatting is shown as HTML (escape user text before), but
    // nothing in it runs: scripts, frames, plug-ins and event handlers are
    // removed first (InertHtml).
    void AppendChatHtml(QString html);

public slots:
    // Scrolls to the bottom; the size is not used.
    void contentsSizeChanged(QSize size);

private:
    InertHtml* m_inert = nullptr; // child of this view
};
