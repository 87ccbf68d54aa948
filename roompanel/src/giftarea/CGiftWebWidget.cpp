/*
 * Shows gifts, shouts and noble news as lines of an HTML page. The writers hand their fragments to
 * WriteHtml, which collects them until a single-shot timer appends them to the page body in one
 * step. Gift lines come from QGiftThread, which a receive signal starts and which waits in each
 * delivery until the GUI thread has taken the batch. Before adding gift lines, several writers
 * empty the page if its `div` count is above a limit; the view then emits htmlReset, which also
 * clears the waiting text and the count. Page, waiting text and count are used on the GUI thread
 * only.
 */
#include "giftarea/CGiftWebWidget.h"

#include "DataHubRecords.h"
#include "DataIntActGlobalSignal.h"
#include "DialogPlacement.h"
#include "GiftAreaHtml.h"
#include "GiftAreaManger.h"
#include "LumoWebView.h"
#include "NobleAndWardWidget.h"
#include "ShowDataManager.h"
#include "WebApiSettings.h"
#include "giftarea/QGiftThread.h"
#include "ui_GiftWebView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMutexLocker>
#include <QNetworkRequest>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>

namespace {

// Page sizes (in `div` elements) above which a writer empties the page.
constexpr int kWorkerLimit = 500;
// Used by the overload that writes the line of a single gift.
constexpr int kSingleLineLimit = 200;

int countDivs(const QString& html)
{
    // Counts opening tags in upper or lower case, nested ones included: "<div><div></div></div>"
    // gives 2.
    return html.count(QLatin1String("<div"), Qt::CaseInsensitive);
}

} // namespace

// ---- Context menu ------------------------------------------------------------

GiftWebMenu::GiftWebMenu(QWidget* parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("GiftWebMenu"));
    resize(120, 116);
    struct Entry
    {
        const char* name;
        const char* text;
    };
    // The first word of an entry becomes the action's data, which ActionTriggered compares, while
    // the second is only displayed. A new entry therefore needs its own branch there.
    const Entry entries[] = {{"clear", "清屏"}, {"copy", "复制"}, {"selectAll", "全选"}};
    for (const Entry& entry : entries) {
        QAction* action = addAction(QString::fromUtf8(entry.text));
        action->setObjectName(QLatin1String(entry.name));
        action->setData(QLatin1String(entry.name));
    }
    connect(this, &QMenu::triggered, this, &GiftWebMenu::ActionTriggered);
}

GiftWebMenu::~GiftWebMenu() = default;

void GiftWebMenu::ActionTriggered(QAction* a)
{
    // The view is null until SetView has been called, which the view does in its constructor.
    if (!a || !m_pView) {
        return;
    }
    const QString word = a->data().toString();
    if (word == QLatin1String("clear")) {
        m_pView->ResetHtml();
    } else if (word == QLatin1String("copy")) {
        m_pView->copy();
    } else if (word == QLatin1String("selectAll")) {
        m_pView->selectAll();
    }
}

// ---- View ----------------------------------------------------------------------

QGiftWebView::QGiftWebView(QWidget* parent)
    : QWebView(parent), m_pMenu(std::make_unique<GiftWebMenu>())
{
    m_pMenu->SetView(this);
    page()->mainFrame()->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    // A clicked link is only reported through linkClicked; the page does not navigate to it, so
    // the messages stay in place.
    page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    // The page only shows our own fragments; it needs no script.
    settings()->setAttribute(QWebSettings::JavascriptEnabled, false);
    setHtml(skeleton(), pageBaseUrl());
    connect(page(), &QWebPage::linkClicked, this, &QGiftWebView::linkClicked);
}

QGiftWebView::~QGiftWebView() = default;

QString QGiftWebView::skeleton()
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"/>"
                          "<title>礼物区</title>"
                          "<link rel=\"stylesheet\" type=\"text/css\" href=\"qrc:/css/style\"/>"
                          "</head><body></body></html>");
}

QUrl QGiftWebView::pageBaseUrl()
{
    // A page without a base address has no origin from which the engine
    // lets it load local files: the gift and car pictures stay blank. The
    // folder of the downloaded gift pictures gives it one.
    return QUrl::fromLocalFile(WebApiSettings::installFolder() + QStringLiteral("/skin/gift/"));
}

void QGiftWebView::ResetHtml()
{
    QWebElement document = page()->mainFrame()->documentElement();
    QWebElement child = document.firstChild();
    while (!child.isNull()) {
        // The sibling has to be read before the removal, since an element taken out of the
        // document no longer leads to the next one.
        QWebElement next = child.nextSibling();
        child.removeFromDocument();
        child = next;
    }
    setHtml(QString(), pageBaseUrl());
    setHtml(skeleton(), pageBaseUrl());
    // The new page has a new body without the padding, so the remembered value is set again.
    applyBottomSpace();
    // The message area answers this by dropping its waiting text and setting its count to 0. The
    // connection is direct, so this is done by the time ResetHtml returns.
    emit htmlReset();
}

void QGiftWebView::SetBottomSpace(int pixels)
{
    // Negative values count as 0. The value is stored because each reset of the page needs it
    // again.
    m_nBottomSpace = qMax(pixels, 0);
    applyBottomSpace();
}

void QGiftWebView::applyBottomSpace()
{
    QWebElement body = page()->mainFrame()->documentElement().findFirst(QStringLiteral("body"));
    // With no body to style nothing is set now; the stored value is applied at the next reset.
    if (!body.isNull()) {
        body.setStyleProperty(QStringLiteral("padding-bottom"),
                              QStringLiteral("%1px").arg(m_nBottomSpace));
    }
}

void QGiftWebView::copy()
{
    triggerPageAction(QWebPage::Copy);
}

void QGiftWebView::selectAll()
{
    triggerPageAction(QWebPage::SelectAll);
    setFocus();
}

void QGiftWebView::linkClicked(QUrl /*url*/)
{
    // Links are acted on by the message area.
}

void QGiftWebView::contextMenuEvent(QContextMenuEvent* event)
{
    const QWebHitTestResult hit = page()->mainFrame()->hitTestContent(event->pos());
    // The menu opens only where the hit test finds something. The event is accepted in both cases,
    // so it does not travel on to the parent widget.
    if (!hit.isNull()) {
        m_pMenu->popup(mapToGlobal(event->pos()));
    }
    event->accept();
}

// ---- Message area --------------------------------------------------------------

CGiftWebWidget::CGiftWebWidget(QWidget* parent)
    : QWidget(parent), m_pGiftThread(std::make_unique<QGiftThread>()),
      ui(std::make_unique<Ui::CGiftWebView>()), m_pBuilder(std::make_unique<GiftAreaManger>()),
      m_pNobleWidget(std::make_unique<NobleAndWardWidget>())
{
    ui->setupUi(this);
    m_pWebView = ui->webView;
    m_flushTimer.setSingleShot(true);
    // The longest time that text waits before it is appended, apart from delays of the event loop.
    m_flushTimer.setInterval(kFlushIntervalMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &CGiftWebWidget::flushPendingHtml);
    // Keeps count and waiting text in step with the page for every reset, whether it comes from
    // the menu or from a limit.
    connect(m_pWebView, &QGiftWebView::htmlReset, this, &CGiftWebWidget::forgetPendingHtml);

    // Lets a NobleLel argument be carried by a queued connection, which has to copy it by its
    // registered type name.
    qRegisterMetaType<NobleLel>("NobleLel");
    QWebFrame* frame = m_pWebView->page()->mainFrame();
    connect(frame, &QWebFrame::contentsSizeChanged, this, &CGiftWebWidget::contentsSizeChanged);
    if (DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance()) {
        connect(hub, &DataIntActGlobalSignal::UpDataUI_NobleIncomeNotice_signle, this,
                &CGiftWebWidget::slot_ResponseNobleIncomeNotice);
        connect(hub, &DataIntActGlobalSignal::UpDateUI_ReceiveGift_signle, this,
                &CGiftWebWidget::slot_ResponseSend);
    }
    connect(m_pWebView->page(), &QWebPage::linkClicked, this, &CGiftWebWidget::linkClicked);
    connect(m_pWebView->page(), &QWebPage::loadFinished, this, &CGiftWebWidget::loadFinished);
    if (DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance()) {
        connect(hub, &DataIntActGlobalSignal::UpdateUI_NotifyOpenNobility_signle, this,
                &CGiftWebWidget::slot_OpenNobility);
    }
    // The worker stands still until the slot has returned, so batchEpoch() cannot change while the
    // slot compares it. The signal must come from the worker thread: emitted on the GUI thread,
    // this kind of connection would dead-lock. qOverload picks the one-argument slot among the
    // overloads of that name.
    connect(m_pGiftThread.get(), &QGiftThread::GiftRecvSignal, this,
            qOverload<QString>(&CGiftWebWidget::slot_Giftrecv), Qt::BlockingQueuedConnection);
    if (DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance()) {
        connect(hub, &DataIntActGlobalSignal::signal_NotifyGetNoble, this,
                &CGiftWebWidget::slot_NotifyGetNoble);
        connect(hub, &DataIntActGlobalSignal::signal_NotifyGetKingNoble, this,
                &CGiftWebWidget::slot_NotifyGetKingNoble);
    }
    connect(frame, &QWebFrame::contentsSizeChanged, this, &CGiftWebWidget::slot_WriteHtml);
}

CGiftWebWidget::~CGiftWebWidget()
{
    // The view is destroyed after this object with the other children, and
    // its page reports the aborted load then: by that time only the QWidget
    // of this object is left to receive it.
    m_pWebView->page()->disconnect(this);
    // The worker may be blocked in a delivery to this object: dropping the
    // posted call releases it, and it then sees the stop request.
    m_pGiftThread->RequestStop();
    // One removal is not enough, because the worker may post another delivery just after it. Each
    // round drops what is posted and waits up to 10 ms, until wait() reports that the thread has
    // ended. The members the thread uses are destroyed only after that.
    do {
        QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    } while (!m_pGiftThread->wait(10));
}

// Adds a fragment to the waiting text; it reaches the page at the next flush. An empty fragment
// neither starts the timer nor changes the count.
void CGiftWebWidget::WriteHtml(QString html)
{
    if (html.isEmpty()) {
        return;
    }
    m_strPendingHtml += html;
    // Counted now and not at the flush, so that resetIfAbove also sees lines that are still
    // waiting.
    m_nDivCount += countDivs(html);
    // A running timer is left alone. Restarting it for each fragment would let a steady stream of
    // gifts put the flush off again and again.
    if (!m_flushTimer.isActive()) {
        m_flushTimer.start();
    }
}

// Called by the timer, and directly by writers that need their text in the document at once.
// Stopping the timer spares those callers a second, empty flush.
void CGiftWebWidget::flushPendingHtml()
{
    m_flushTimer.stop();
    if (m_strPendingHtml.isEmpty()) {
        return;
    }
    QWebElement body =
        m_pWebView->page()->mainFrame()->documentElement().findFirst(QStringLiteral("body"));
    // All waiting fragments go in with one change of the document, in the order they were written.
    body.appendInside(m_strPendingHtml);
    m_strPendingHtml.clear();
    m_pWebView->updateGeometry();
    m_pWebView->update();
}

// Text still waiting belongs to the page that was just emptied and must not show up on the new
// one.
void CGiftWebWidget::forgetPendingHtml()
{
    m_flushTimer.stop();
    m_strPendingHtml.clear();
    m_nDivCount = 0;
}

void CGiftWebWidget::ScrollToBottom()
{
    QWebFrame* frame = m_pWebView->page()->mainFrame();
    frame->setScrollBarValue(Qt::Vertical, frame->scrollBarMaximum(Qt::Vertical));
}

void CGiftWebWidget::resizeEvent(QResizeEvent* event)
{
    // The layout has sized the view by now: a lower view would otherwise
    // hide the lines it showed at its bottom.
    QWidget::resizeEvent(event);
    ScrollToBottom();
}

void CGiftWebWidget::TalkToAnchor(qint64 userId, QString text)
{
    WriteHtml(m_pBuilder->GetTalkHtml(userId, text));
}

void CGiftWebWidget::GetUserIcon(NobleLel /*level*/) {}

void CGiftWebWidget::linkClicked(const QUrl& url)
{
    const QString text = url.toString();
    // The address "123" selects the Open form; every other link leads to the Detail form.
    const giftarea::NoblePageForm form = text == QLatin1String("123")
                                             ? giftarea::NoblePageForm::Open
                                             : giftarea::NoblePageForm::Detail;
    m_strLastNobleAddress =
        giftarea::loadNoblePage(m_pNobleWidget->m_webView,
                                giftarea::noblePageAddress(form, giftarea::currentNoblePageData()));
    DialogPlacement::openOver(m_pNobleWidget.get(), this);
}

void CGiftWebWidget::contentsSizeChanged(const QSize& /*size*/)
{
    if (m_bAutoScroll) {
        ScrollToBottom();
    }
}

void CGiftWebWidget::slot_WriteHtml(const QSize& /*size*/)
{
    QWebFrame* frame = m_pWebView->page()->mainFrame();
    frame->setScrollBarValue(Qt::Vertical, frame->scrollBarMaximum(Qt::Vertical));
}

void CGiftWebWidget::slot_ResponseSend()
{
    // Start() leaves a running pass alone, so this can be called for every signal without a check.
    m_pGiftThread->Start();
}

bool CGiftWebWidget::receivedGiftsPending() const
{
    ShowDataManager* data = ShowDataManager::instance();
    if (!data) {
        return false;
    }
    // The worker takes records from this list on its own thread, so even the test for emptiness
    // needs the mutex.
    QMutexLocker locker(&data->m_giftMutex);
    return !data->m_recvGiftList.isEmpty();
}

bool CGiftWebWidget::workerBatchIsCurrent() const
{
    ShowDataManager* data = ShowDataManager::instance();
    if (!data) {
        return false;
    }
    // giftListEpoch() may be read only under this mutex, which a room change also holds while it
    // counts a new epoch.
    QMutexLocker locker(&data->m_giftMutex);
    return m_pGiftThread->batchEpoch() == QGiftThread::giftListEpoch();
}

void CGiftWebWidget::resetIfAbove(int limit)
{
    // The limit itself is still allowed, and the test comes before the new lines are counted, so a
    // page can pass it by one batch. With 498 on the page and a limit of 500, a batch of 10 makes
    // 508; the next batch finds 508 and empties the page first.
    if (m_nDivCount > limit) {
        m_pWebView->ResetHtml();
    }
}

// Takes a batch from the worker. The epoch is compared only when the worker's signal is the
// caller; a direct call has another sender or none and is written in any case.
void CGiftWebWidget::slot_Giftrecv(QString html)
{
    // A batch the worker built before the page was set up for another room
    // belongs to the old room.
    if (sender() == m_pGiftThread.get() && !workerBatchIsCurrent()) {
        return;
    }
    // Has to come before WriteHtml: a reset drops the waiting text, and the new batch would go
    // with it.
    resetIfAbove(kWorkerLimit);
    WriteHtml(html);
}

void CGiftWebWidget::slot_Giftrecv(NobleLel rank, QString senderNick, int anchorId,
                                   QString anchorNick, int giftId, int number)
{
    // Writes nothing once the received-gift list is empty, for example after a room change has
    // cleared it.
    if (!receivedGiftsPending()) {
        return;
    }
    const QString html =
        m_pBuilder->GetGiftHtml(rank, senderNick, anchorId, anchorNick, giftId, number);
    resetIfAbove(kSingleLineLimit);
    WriteHtml(html);
}

void CGiftWebWidget::slot_Giftrecv(NobleLel rank, QString senderNick, int anchorId,
                                   QString anchorNick, int giftId, int first, int batchSize,
                                   int tailSpan)
{
    if (!receivedGiftsPending()) {
        return;
    }
    const QString html = m_pBuilder->GetGiftListHtml(rank, senderNick, anchorId, anchorNick, giftId,
                                                     first, batchSize, tailSpan);
    // Uses the limit of the worker's batches, not the lower one for single lines.
    resetIfAbove(kWorkerLimit);
    WriteHtml(html);
}

void CGiftWebWidget::slot_Giftrecv(qint64 senderId, qint64 receiverId, int giftId, int count,
                                   bool flag)
{
    // This overload neither looks at the gift list nor empties the page; its lines still add to
    // the count that the other writers test.
    WriteHtml(m_pBuilder->GetGiftHtml(senderId, receiverId, giftId, count, flag));
}

void CGiftWebWidget::slot_NotifyGetNoble(qlonglong userId, NobleLel rank)
{
    WriteHtml(m_pBuilder->GetNobleUpHtml(static_cast<qint64>(userId), rank));
    // The line must be in the document before the scroll, or the bottom would be worked out
    // without it. Waiting for the timer would be too late for that.
    flushPendingHtml();
    ScrollToBottom();
}

void CGiftWebWidget::slot_NotifyGetKingNoble(QString name, NobleLel rank)
{
    WriteHtml(m_pBuilder->GetNobleUpHtml(name, rank));
    flushPendingHtml();
    ScrollToBottom();
}

void CGiftWebWidget::slot_OpenNobility()
{
    ShowDataManager* data = ShowDataManager::instance();
    if (!data) {
        return;
    }
    // One invitation, from the anchor on the microphone now: an earlier one
    // names someone who may have gone.
    withdrawNobleInvitation();
    // Written after the withdrawal, since the new invitation would otherwise be removed together
    // with the old one.
    WriteHtml(
        m_pBuilder->GetOpenNobleHtml(data->currentUserId(), data->currentAnchorInfo().m_nUserID));
}

void CGiftWebWidget::withdrawNobleInvitation()
{
    // An invitation may still be in the waiting text, where the search below would not find it; it
    // would then appear after the withdrawal.
    flushPendingHtml();
    const QWebElement page = m_pWebView->page()->mainFrame()->documentElement();
    for (QWebElement invitation : page.findAll(QStringLiteral("div.nobleInvitation"))) {
        invitation.removeFromDocument();
    }
}

void CGiftWebWidget::slot_ResponseNobleIncomeNotice(qlonglong userId)
{
    // Without a data manager the record keeps its default values, and the line is built from
    // those.
    SHOW_USER_INFO user;
    if (ShowDataManager* data = ShowDataManager::instance()) {
        data->GetUserInfo(userId, user);
    }
    WriteHtml(m_pBuilder->GetCarEnterHtml(user.m_strNickName, user.m_nNobleLevel,
                                          static_cast<qint64>(user.m_nCarTypeId)));
}
