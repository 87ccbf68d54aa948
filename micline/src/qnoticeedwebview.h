#pragma once

#include <QWebView>

class QMenu;
class QAction;

// The channel notice page of the microphone panel. It shows one notice at a
// time (each write replaces the page), opens no link (every link click is
// delegated, and nothing takes the delegated clicks) and shows no context
// menu on a right click.
class qnoticeedwebview : public QWebView
{
    Q_OBJECT

public:
    explicit qnoticeedwebview(QWidget* parent = nullptr);
    ~qnoticeedwebview() override;

    // The page's head, written when the view is made.
    static QString PageHead();

public slots:
    void LockScreen();
    void ClearScreen();
    void Copy();
    void SelectAlll();
    void RejectMessage();
    void RejectPicAndEmo();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};
