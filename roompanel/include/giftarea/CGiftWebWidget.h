#pragma once

// The gift message area: the room's running log of gifts, noble promotions,
// car arrivals, shouts and the invitation to open a noble title, appended as
// HTML fragments to one web page that scrolls to its newest line. Received
// gifts are turned into lines by a worker thread (QGiftThread) that hands
// each batch to the GUI thread and waits until it has been written.

#include "DataHubTypes.h"
#include "RoomPanelExport.h"

#include <QMenu>
#include <QWebView>
#include <QWidget>

#include <memory>

class NobleAndWardWidget;
class QGiftThread;
class QGiftWebView;

namespace Ui {
class CGiftWebView;
}

namespace giftarea {
class GiftLineBuilder;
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

public slots:
    void linkClicked(QUrl url);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::unique_ptr<GiftWebMenu> m_pMenu;
};

class ROOMPANEL_EXPORT CGiftWebWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CGiftWebWidget(QWidget* parent = nullptr);
    ~CGiftWebWidget() override;

    QGiftWebView* GetGiftWebView() const { return m_pWebView; }
    QGiftThread* giftThread() const { return m_pGiftThread.get(); }
    NobleAndWardWidget* nobleWidget() const { return m_pNobleWidget.get(); }

    void WriteHtml(QString html);
    void ScrollToBottom();
    void SetAutoScrollToBottom(bool autoScroll) { m_bAutoScroll = autoScroll; }
    void TalkToAnchor(qint64 userId, QString text);
    void GetUserIcon(NobleLel level);

    // The number of `div` elements of the page.
    int divCount() const;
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
    void slot_ResponseNobleIncomeNotice(qlonglong userId);

private:
    bool receivedGiftsPending() const;
    void resetIfAbove(int limit);

    std::unique_ptr<QGiftThread> m_pGiftThread;
    bool m_bAutoScroll = false;
    std::unique_ptr<Ui::CGiftWebView> ui;
    QGiftWebView* m_pWebView = nullptr; // the form's view
    std::unique_ptr<giftarea::GiftLineBuilder> m_pBuilder;
    std::unique_ptr<NobleAndWardWidget> m_pNobleWidget;
    QString m_strLastNobleAddress;
};
