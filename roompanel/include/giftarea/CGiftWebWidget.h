#pragma once

// The gift message area: the room's running log of gifts, noble promotions,
// car arrivals, shouts and the invitation to open a noble title, appended as
// HTML fragments to one web page that scrolls to its newest line. Received
// gifts are turned into lines by a worker thread (QGiftThread) that hands
// each batch to the GUI thread and waits until it has been taken.
//
// Writing never waits for the page: fragments are collected and appended to
// the document together once per frame (kFlushIntervalMs), so that a flood
// of gifts costs one document change per frame rather than one per line,
// and the page's size is counted as fragments arrive instead of walking the
// document. The flush timer runs only while fragments wait.

#include "DataHubTypes.h"
#include "RoomPanelExport.h"

#include <QMenu>
#include <QTimer>
#include <QWebView>
#include <QWidget>

#include <memory>

class NobleAndWardWidget;
class QGiftThread;
class GiftAreaManger;
class QGiftWebView;

namespace Ui {
class CGiftWebView;
}

// The context menu of the gift page: clear, copy, select all.
class ROOMPANEL_EXPORT GiftWebMenu : public QMenu
{
    Q_OBJECT

public:
    explicit GiftWebMenu(QWidget* parent = nullptr);
    ~GiftWebMenu() override;

    // The view the menu acts on (not owned).
    void SetView(QGiftWebView* view) { m_pView = view; }

public slots:
    void ActionTriggered(QAction* a);

private:
    QGiftWebView* m_pView = nullptr;
};

class ROOMPANEL_EXPORT QGiftWebView : public QWebView
{
    Q_OBJECT

public:
    explicit QGiftWebView(QWidget* parent = nullptr);
    ~QGiftWebView() override;

    // Empties the page and sets the skeleton again.
    void ResetHtml();
    void copy();
    void selectAll();

    GiftWebMenu* menu() const { return m_pMenu.get(); }
    // The page skeleton: title "礼物区", the style sheet, an empty body.
    static QString skeleton();
    // Empty space below the last line, in pixels: the height of what covers
    // the bottom of the view, so that the newest line, scrolled to the
    // bottom, shows whole above it. Kept across ResetHtml.
    void SetBottomSpace(int pixels);
    int bottomSpace() const { return m_nBottomSpace; }
    // The address the page is loaded under: the gift picture folder.
    static QUrl pageBaseUrl();

signals:
    // The page was emptied (clear, room change).
    void htmlReset();

public slots:
    void linkClicked(QUrl url);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void applyBottomSpace();

    std::unique_ptr<GiftWebMenu> m_pMenu;
    int m_nBottomSpace = 0;
};

class ROOMPANEL_EXPORT CGiftWebWidget : public QWidget
{
    Q_OBJECT

public:
    // How long written fragments may wait to be appended together.
    static constexpr int kFlushIntervalMs = 16;

    explicit CGiftWebWidget(QWidget* parent = nullptr);
    ~CGiftWebWidget() override;

    QGiftWebView* GetGiftWebView() const { return m_pWebView; }
    NobleAndWardWidget* nobleWidget() const { return m_pNobleWidget.get(); }

    void WriteHtml(QString html);
    void ScrollToBottom();
    void SetAutoScrollToBottom(bool autoScroll) { m_bAutoScroll = autoScroll; }
    void TalkToAnchor(qint64 userId, QString text);
    void GetUserIcon(NobleLel level);

    // Appends the waiting fragments now (the flush timer does it otherwise).
    void flushPendingHtml();
    // The address that the last noble link opened (empty before the first).
    QString lastNobleAddress() const { return m_strLastNobleAddress; }

signals:
    void loadFinished(bool ok);

public slots:
    void linkClicked(const QUrl& url);
    void contentsSizeChanged(const QSize& size);
    void slot_WriteHtml(const QSize& size);
    void slot_ResponseSend();
    void slot_Giftrecv(QString html);
    void slot_Giftrecv(NobleLel rank, QString senderNick, int anchorId, QString anchorNick,
                       int giftId, int number);
    void slot_Giftrecv(NobleLel rank, QString senderNick, int anchorId, QString anchorNick,
                       int giftId, int first, int batchSize, int tailSpan);
    void slot_Giftrecv(qint64 senderId, qint64 receiverId, int giftId, int count, bool flag);
    void slot_NotifyGetNoble(qlonglong userId, NobleLel rank);
    void slot_NotifyGetKingNoble(QString name, NobleLel rank);
    void slot_OpenNobility();
    // Takes the invitations already on the page away, before a new one is
    // written.
    void withdrawNobleInvitation();
    void slot_ResponseNobleIncomeNotice(qlonglong userId);

protected:
    // The newest line stays in view when the area changes its size.
    void resizeEvent(QResizeEvent* event) override;

private:
    bool receivedGiftsPending() const;
    // True when the worker's batch belongs to the room shown now.
    bool workerBatchIsCurrent() const;
    void resetIfAbove(int limit);
    void forgetPendingHtml();

    std::unique_ptr<QGiftThread> m_pGiftThread;
    bool m_bAutoScroll = false;
    std::unique_ptr<Ui::CGiftWebView> ui;
    QGiftWebView* m_pWebView = nullptr; // the form's view
    std::unique_ptr<GiftAreaManger> m_pBuilder;
    std::unique_ptr<NobleAndWardWidget> m_pNobleWidget;
    QString m_strLastNobleAddress;
    QString m_strPendingHtml;
    int m_nDivCount = 0;
    QTimer m_flushTimer;

    // Kept for the tests, which reach them through CGiftWebWidgetTestAccess.
    friend struct CGiftWebWidgetTestAccess;
    // The number of `div` elements of the page, counting the fragments that
    // wait to be appended.
    int divCount() const { return m_nDivCount; }
    QGiftThread* giftThread() const { return m_pGiftThread.get(); }
};
