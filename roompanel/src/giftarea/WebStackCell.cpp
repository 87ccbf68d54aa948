/*
 * Joins the gift page and the car park page in one stack, with a control bar laid over its bottom
 * edge. The bar's signals drive everything: they switch the page, pass a message on to the gift
 * page, or open a prompt or the noble purchase pop-up. Bar and pop-ups are placed by hand relative
 * to each other, so each resize places the bar first and then the pop-ups that follow it.
 */
#include "giftarea/WebStackCell.h"

#include "CarPark.h"
#include "DialogPlacement.h"
#include "GiftAreaHtml.h"
#include "LumoWebView.h"
#include "NobleAndWardWidget.h"
#include "PromptContentNull.h"
#include "ShowDataManager.h"
#include "giftarea/CGiftWebWidget.h"
#include "giftarea/GiftWebControl.h"
#include "noble/NoblePrompts.h"
#include "ui_WebStack.h"

#include <QNetworkRequest>
#include <QStackedWidget>
#include <QVBoxLayout>

WebStackCell::WebStackCell(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::WebStack>())
{
    ui->setupUi(this);
    m_pStackedWidget = ui->stackedWidget;
    m_pGiftWebWidget = ui->page;
    m_pCarParkPage = ui->page_2;
    m_pStackedWidget->setCurrentIndex(0);

    // Created after setupUi, the bar is stacked above the pages it overlaps.
    m_pControl = new GiftWebControl(this);
    // Has no parent, so the unique_ptr alone owns this window; it is kept and reused each time
    // OpenNobleView runs.
    m_pNobleWidget = std::make_unique<NobleAndWardWidget>();

    connect(m_pControl, &GiftWebControl::ChangeParkState, this, &WebStackCell::on_ParkState_Change);
    connect(m_pControl, &GiftWebControl::PurchaseNoble, this, &WebStackCell::PurchaseNobleView);
    connect(m_pControl, &GiftWebControl::sigTalkToAnchor, this, &WebStackCell::TalkToAnchor);
    connect(m_pControl, &GiftWebControl::sigTalkContentNULL, this,
            &WebStackCell::PromptTalkContentNULL);
    connect(m_pControl, &GiftWebControl::sigTalkContentTooMuch, this,
            &WebStackCell::PromptTalkContentTooMuch);
    connect(m_pControl, &GiftWebControl::sigTalkIntervalTooShort, this,
            &WebStackCell::TalkIntervalTooShort);
    connect(m_pControl, &GiftWebControl::sigClosePromptNull, this, &WebStackCell::ClosePromptNULL);
}

WebStackCell::~WebStackCell() = default;

QWidget* WebStackCell::purchasePopup() const
{
    return m_pPurchaseNoble;
}

// In a cell of 400 x 500 a bar of 380 x 60 goes to x = 400 - 380 - 5 = 15 and y = 500 - 60 + 15 =
// 455. Its lowest 15 pixels lie beyond the cell's edge, so the page reserves 500 - 455 = 45 pixels
// rather than the bar's full height.
void WebStackCell::placeControlBar()
{
    m_pControl->move(width() - m_pControl->width() - 5, height() - m_pControl->height() + 15);
    // The bar paints over the bottom of the gift lines: the page keeps that
    // much empty space below its last line, which then settles above the bar.
    m_pGiftWebWidget->GetGiftWebView()->SetBottomSpace(height() - m_pControl->y());
}

// Must run after placeControlBar, as both pop-ups hang on the bar's position. Hidden ones are
// skipped because they are placed anew whenever they are shown.
void WebStackCell::placePopups()
{
    if (m_pPurchaseNoble && m_pPurchaseNoble->isVisible()) {
        m_pPurchaseNoble->move(m_pControl->x() + 35, m_pControl->y() - m_pPurchaseNoble->height());
    }
    if (m_pPrompt && m_pPrompt->isVisible()) {
        m_pPrompt->move(m_pControl->x() + 220, m_pControl->y() - m_pPrompt->height());
    }
}

void WebStackCell::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Placed at the first show of any gift area of the process (every
    // resize places it as well).
    static bool placedOnce = false;
    if (!placedOnce) {
        placedOnce = true;
        placeControlBar();
    }
}

void WebStackCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControlBar();
    placePopups();
}

void WebStackCell::on_ParkState_Change()
{
    // Toggles between the pages 0 and 1.
    m_pStackedWidget->setCurrentIndex((m_pStackedWidget->currentIndex() + 1) % 2);
}

void WebStackCell::TalkToAnchor(qlonglong userId, QString content)
{
    m_pGiftWebWidget->TalkToAnchor(userId, content);
    // Brings the gift page to the front, so that a message sent from the car park page can be
    // seen.
    m_pStackedWidget->setCurrentIndex(0);
}

// All prompts share one widget, created on first use, so a new prompt replaces the text of the one
// on screen. The sentence is split by the caller, one part for each of the two labels.
void WebStackCell::showPrompt(const QString& first, const QString& second)
{
    if (!m_pPrompt) {
        m_pPrompt = new PromptContentNull(this);
    }
    m_pPrompt->SetContentLabel1Text(first);
    m_pPrompt->SetContentLabel2Text(second);
    m_pPrompt->move(m_pControl->x() + 220, m_pControl->y() - m_pPrompt->height());
    m_pPrompt->show();
}

void WebStackCell::PromptTalkContentNULL()
{
    showPrompt(QStringLiteral("发送的内容不能为空，请重新"), QStringLiteral("输入。"));
}

void WebStackCell::PromptTalkContentTooMuch()
{
    showPrompt(QStringLiteral("发言不能超过100字，请重新"), QStringLiteral("输入。"));
}

void WebStackCell::TalkIntervalTooShort(int seconds, QString title)
{
    showPrompt(QStringLiteral("尊敬的%1阁下请稍等，%2").arg(title).arg(seconds),
               QStringLiteral("秒以后你就能继续免费喊话了。"));
}

void WebStackCell::ClosePromptNULL()
{
    if (m_pPrompt) {
        m_pPrompt->hide();
    }
}

void WebStackCell::PurchaseNobleView()
{
    // The signals are connected only when the pop-up is created; connecting on each opening would
    // run the slots several times per click.
    if (!m_pPurchaseNoble) {
        m_pPurchaseNoble = new PurchaseNoble(this);
        connect(m_pPurchaseNoble, &PurchaseNoble::ClosePuchaseForm, this,
                &WebStackCell::ClosePurchaseNobleView);
        connect(m_pPurchaseNoble, &PurchaseNoble::OpenNobleForm, this,
                &WebStackCell::OpenNobleView);
    }
    m_pPurchaseNoble->move(m_pControl->x() + 35, m_pControl->y() - m_pPurchaseNoble->height());
    m_pPurchaseNoble->show();
}

void WebStackCell::ClosePurchaseNobleView()
{
    // OpenNobleView calls this too, whether or not a pop-up is open.
    if (!m_pPurchaseNoble) {
        return;
    }
    // The pop-up may be the sender of the signal that got us here.
    m_pPurchaseNoble->hide();
    // Deletion waits for the event loop, hence the hide above. With the pointer cleared, the next
    // PurchaseNobleView builds a new pop-up.
    m_pPurchaseNoble->deleteLater();
    m_pPurchaseNoble = nullptr;
}

void WebStackCell::OpenNobleView()
{
    ClosePurchaseNobleView();
    ShowDataManager* data = ShowDataManager::instance();
    // Without user data the level counts as 0, which selects the page for opening a noble title;
    // any other level selects renewal.
    const int level = data ? data->currentUserInfo().m_nNobleLevel : 0;
    const QString address = giftarea::noblePageAddress(level != 0 ? giftarea::NoblePageForm::Renew
                                                                  : giftarea::NoblePageForm::Open,
                                                       giftarea::currentNoblePageData());
    m_strLastNobleAddress = giftarea::loadNoblePage(m_pNobleWidget->m_webView, address);
    DialogPlacement::openOver(m_pNobleWidget.get(), this);
}
