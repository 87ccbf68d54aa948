#pragma once

#include <QWebPage>

// The page behind the chat web views. The chat page is our own content (set
// as HTML, or loaded from resources or a local file we ship): it may run its
// own script, but nothing else. The page
// - loads nothing from the network: only qrc:, file:, data: and about: URLs;
// - never navigates its main frame to any other kind of URL, and delegates
//   every link click to the application instead of following it;
// - has no plug-ins, no storage, no clipboard access and opens no windows;
// - shows no script dialogs and writes no script console output.
// The views call the page's script functions only while its main frame shows
// such an own page (isOwnPage).
class ChatWebPage : public QWebPage
{
    Q_OBJECT

public:
    explicit ChatWebPage(QObject* parent = nullptr);

    // Whether a URL is one of the local kinds the page may show or load.
    static bool isLocalUrl(const QUrl& url);
    // Whether the main frame shows our own content.
    bool isOwnPage() const;
    // Evaluates a script in the main frame when it shows our own content; a
    // page of any other origin gets no calls.
    void runScript(const QString& script);
    // Calls a function of the page's script, with no argument or with one
    // string argument that arrives unchanged, whatever it holds. A page that
    // lacks the function is left alone and reports nothing.
    void callFunction(const QString& name);
    void callFunction(const QString& name, const QString& argument);

protected:
    bool acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request,
                                 NavigationType type) override;
    void javaScriptAlert(QWebFrame* frame, const QString& message) override;
    bool javaScriptConfirm(QWebFrame* frame, const QString& message) override;
    bool javaScriptPrompt(QWebFrame* frame, const QString& message, const QString& defaultValue,
                          QString* result) override;
    void javaScriptConsoleMessage(const QString& message, int lineNumber,
                                  const QString& sourceID) override;
    QWebPage* createWindow(WebWindowType type) override;
    QObject* createPlugin(const QString& classid, const QUrl& url, const QStringList& paramNames,
                          const QStringList& paramValues) override;
};

// The time stamp that the chat views insert: " hh:mm:ss" of the given local
// time in red.
QString chatTimeStampHtml(const QDateTime& now);
