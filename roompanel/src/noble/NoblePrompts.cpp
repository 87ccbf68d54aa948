/*
 * Provides the noble title prompts and the addresses of the pages they lead to. UpToNoble lists
 * anchors from the microphone queue on pages of five, with one StarAnchorCell per anchor. Such a
 * cell opens the noble page itself, in a window of its own, for the current user and that anchor.
 * PurchaseNoble, by contrast, only reports its two buttons as signals and leaves closing and
 * opening to its owner. The functions in roompanel::detail translate the local party and page
 * types into those of noblepages.
 */
#include "noble/NoblePrompts.h"

#include "DialogPlacement.h"
#include "LumoWebView.h"
#include "NobleAndWardWidget.h"
#include "NoblePages.h"
#include "ShowDataManager.h"
#include "WebApiSettings.h"
#include "ui_PurchaseNoble.h"
#include "ui_StarAnchorCell.h"
#include "ui_UpToNoble.h"

#include <QNetworkRequest>
#include <QUrl>
#include <QVBoxLayout>

namespace roompanel {
namespace detail {

namespace {

noblepages::Party partyOf(const NoblePageParty& party)
{
    return {party.userId, quint64(party.publicNumber), party.nickname};
}

} // namespace

QString nobleDataJson(const NoblePageParty& self, const NoblePageParty& anchor, quint64 channelId)
{
    return noblepages::dataJson(partyOf(self), partyOf(anchor), qint64(channelId));
}

// Any page other than Open and Renew yields the Detail form.
QString noblePageAddress(NoblePage page, const NoblePageParty& self, const NoblePageParty& anchor,
                         quint64 channelId)
{
    const noblepages::Form form = page == NoblePage::Open    ? noblepages::Form::Open
                                  : page == NoblePage::Renew ? noblepages::Form::Renew
                                                             : noblepages::Form::Detail;
    return noblepages::address(form, partyOf(self), partyOf(anchor), qint64(channelId));
}

} // namespace detail
} // namespace roompanel

// ---- UpToNoble ----

UpToNoble::UpToNoble(QWidget* parent) : QFrame(parent), ui(std::make_unique<Ui::UpToNoble>())
{
    ui->setupUi(this);
    ui->stackedWidget->setStyleSheet(QStringLiteral("background-color: #ffffff"));
    ui->upToNobleFrame->setStyleSheet(QStringLiteral("background-color: #f4f7f9"));
    ui->upToNobleIconBtn->setStyleSheet(
        QStringLiteral("background-image: url(:/Icon/UpToNobleIcon); border: 0px"));
    ui->upToNobleInfoLabel->setStyleSheet(
        QStringLiteral("font-size:12px;color: #aeaeae; font-family: 宋体;"));
    // The buttons change their picture through the disabled state, so changeLeftRightButtonState
    // needs only to enable or disable them.
    ui->leftPageButton->setStyleSheet(QStringLiteral(
        ":disabled{background-image: url(:/GiftWeb/skin/but_pagel_nostate.png); border: "
        "0px}:!disabled{background-image: url(:/GiftWeb/skin/but_pagel.png); border: 0px}"));
    ui->rightPageButton->setStyleSheet(QStringLiteral(
        ":disabled{background-image: url(:/GiftWeb/skin/but_pager_nostate.png); border: "
        "0px}:!disabled{background-image: url(:/GiftWeb/skin/but_pager.png); border: 0px}"));
    connect(ui->leftPageButton, &QPushButton::clicked, this, [this] { turnPage(-1); });
    connect(ui->rightPageButton, &QPushButton::clicked, this, [this] { turnPage(1); });
    connect(ui->upToNobleIconBtn, &QPushButton::clicked, this,
            &UpToNoble::sigUpToNobleIconBtnClicked);
}

UpToNoble::~UpToNoble() = default;

// Rebuilds all pages from the current queue. It has to be called again whenever the list should
// follow the queue, as the cells hold copies of their entries.
void UpToNoble::UpdateAnchorPages()
{
    while (ui->stackedWidget->count() > 0) {
        // Index 0 each time, because the remaining pages move down after a removal.
        QWidget* page = ui->stackedWidget->widget(0);
        ui->stackedWidget->removeWidget(page);
        // removeWidget takes the page out of the stack without deleting it. Deleting the page also
        // deletes its cells, and with them the noble windows they own.
        delete page;
    }
    // A copy taken under the queue's lock.
    const MicUserList queue = ShowDataManager::instance()->GetMicUserList();
    m_nAnchorCount = 0;
    QVBoxLayout* pageLayout = nullptr;
    for (const MicUserCell& entry : queue.m_listMicUser) {
        // Only entries of anchor type 2 are listed; the count below therefore counts cells, not
        // queue entries.
        if (entry.m_nAnchorType != 2) {
            continue;
        }
        // Starts a page at the counts 0, 5, 10 and so on: 12 anchors give three pages with 5, 5
        // and 2 cells. The first matching entry always creates a page, so pageLayout is set before
        // it is used.
        if (m_nAnchorCount % 5 == 0) {
            auto* page = new QFrame(); // owned by the stack once added
            pageLayout = new QVBoxLayout(page);
            pageLayout->setContentsMargins(10, 14, 14, 0);
            ui->stackedWidget->addWidget(page);
        }
        auto* cell = new StarAnchorCell(); // owned by the page once laid out
        cell->SetMicUserCell(entry);
        pageLayout->addWidget(cell);
        ++m_nAnchorCount;
    }
    // Only the last page can be short; the stretch keeps its cells together at the top. With no
    // matching anchor there is no page at all.
    if (pageLayout) {
        pageLayout->addStretch();
    }
    // The stack makes its first page current by itself and has the index -1 when empty, so the
    // buttons are set only after the rebuild.
    changeLeftRightButtonState();
}

void UpToNoble::turnPage(int step)
{
    const int target = ui->stackedWidget->currentIndex() + step;
    // A step past either end is ignored. This also covers an empty stack, where -1 + 1 gives 0 but
    // the count is 0.
    if (target >= 0 && target < ui->stackedWidget->count()) {
        ui->stackedWidget->setCurrentIndex(target);
    }
    changeLeftRightButtonState();
}

// Of three pages, the first enables only the right button, the second both and the third only the
// left. A single page or an empty stack enables neither.
void UpToNoble::changeLeftRightButtonState()
{
    const int pages = ui->stackedWidget->count();
    const int current = ui->stackedWidget->currentIndex();
    ui->leftPageButton->setEnabled(current != -1 && current != 0);
    ui->rightPageButton->setEnabled(current != -1 && current + 1 != pages);
}

// The panel closes itself as soon as the pointer leaves it.
void UpToNoble::leaveEvent(QEvent* event)
{
    hide();
    QFrame::leaveEvent(event);
}

// ---- StarAnchorCell ----

StarAnchorCell::StarAnchorCell(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::StarAnchorCell>()),
      m_pNobleAndWardWidget(std::make_unique<NobleAndWardWidget>(nullptr))
{
    ui->setupUi(this);
    ui->upToNobleIconLabel->setStyleSheet(
        QStringLiteral("background-image: url(:/GiftWeb/skin/pic_kvip.png); border: 0px"));
    ui->anchorNameLabel->setStyleSheet(
        QStringLiteral("font-size:12px;color: #545454; font-family: 宋体;"));
    ui->upToNobleButton->setStyleSheet(
        QStringLiteral("font-size:12px;color: #0c9ee1; font-family: 宋体;border: 0px"));
    connect(ui->upToNobleButton, &QPushButton::clicked, this,
            &StarAnchorCell::upToNobleButtonClicked);
}

// The noble window was created without a parent, so it is the unique_ptr that deletes it here.
StarAnchorCell::~StarAnchorCell() = default;

// Keeps a copy of the entry, because a later click still needs the anchor's ids and nickname.
void StarAnchorCell::SetMicUserCell(MicUserCell cell)
{
    m_MicUserCell = cell;
    // Plain text: a nickname never becomes markup.
    ui->anchorNameLabel->setTextFormat(Qt::PlainText);
    ui->anchorNameLabel->setText(cell.m_strNickName);
    UpdateButtonText();
}

// Depends on the level of the current user, not of the anchor in this row: without a level the
// button offers to open a title, otherwise to renew it. The text is that of the moment of the call
// and does not follow later changes by itself.
void StarAnchorCell::UpdateButtonText()
{
    const int noble = ShowDataManager::instance()->currentUserInfo().m_nNobleLevel;
    ui->upToNobleButton->setText(noble <= 0 ? QStringLiteral("开通") : QStringLiteral("续费"));
}

void StarAnchorCell::upToNobleButtonClicked()
{
    ShowDataManager* data = ShowDataManager::instance();
    // Read afresh at the click, so the page follows the user's level now, even if the button text
    // was set earlier.
    const SHOW_USER_INFO selfInfo = data->currentUserInfo();
    roompanel::detail::NoblePageParty self{selfInfo.m_nUserID, selfInfo.m_nLumonum,
                                           selfInfo.m_strNickName};
    roompanel::detail::NoblePageParty anchor{static_cast<qint64>(m_MicUserCell.m_nUserID),
                                             static_cast<qint64>(m_MicUserCell.m_nLumonum),
                                             m_MicUserCell.m_strNickName};
    const auto page = selfInfo.m_nNobleLevel == 0 ? roompanel::detail::NoblePage::Open
                                                  : roompanel::detail::NoblePage::Renew;
    QString address =
        roompanel::detail::noblePageAddress(page, self, anchor, data->currentChannelId());
    data->SetTokenData(address);
    // Keeps the address as it stands after SetTokenData, the same one that is loaded below.
    m_strLastAddress = address;
    // The login token travels in the body of the request, never in the
    // address; pages of other hosts get no body.
    const QByteArray body = data->TokenPageBody(address);
    if (body.isEmpty()) {
        m_pNobleAndWardWidget->m_webView->load(QUrl(address));
    } else {
        QNetworkRequest request{QUrl(address)};
        // Declares the body as form data, so that the server can parse its fields.
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
        m_pNobleAndWardWidget->m_webView->load(request, QNetworkAccessManager::PostOperation, body);
    }
    DialogPlacement::openOver(m_pNobleAndWardWidget.get(), this);
}

// ---- PurchaseNoble ----

PurchaseNoble::PurchaseNoble(QWidget* parent)
    : QFrame(parent), ui(std::make_unique<Ui::purchaseNoble>())
{
    ui->setupUi(this);
    // The style sheet below selects by this name. Labels are QFrames too, so a plain QFrame rule
    // would draw the border and rounded corners around them as well.
    setObjectName(QStringLiteral("PurchaseNobleFrame"));
    setStyleSheet(QStringLiteral("QFrame#PurchaseNobleFrame{background-color: #f2fafd;border: 1px "
                                 "solid #AFC9D3;border-radius: 4px;}"));
    ui->closeButton->setStyleSheet(QStringLiteral(
        "background-image: url(:/GiftWeb/skin/bg_messageprompt_exit.png); border: 0px"));
    const QString grey = QStringLiteral("background-color: #f2fafd; color: #808080;font-size: "
                                        "12px;font-family: 宋体;border: 0px");
    ui->purchaseNodeLabel->setStyleSheet(grey);
    ui->purchaseNodeLabel2->setStyleSheet(QStringLiteral(
        "background-color: #f2fafd; color: #ff2080;font-size: 12px;font-family: 宋体;border: 0px"));
    ui->purchaseNodeLabel3->setStyleSheet(grey);
    ui->purchaseButton->setStyleSheet(QStringLiteral(
        "background-color: #f2fafd;color: #3c73a5;font-size: 12px;font-family: 宋体;border: 0px"));
    ui->closeButton->resize(7, 6);
    // Leaves 8 pixels to the right of the 7 pixel wide button: in a frame of 220 it starts at 205
    // and ends at 212. The frame's width is read once, here.
    ui->closeButton->move(width() - 7 - 8, 6);
    // Both buttons only pass their click on. The frame neither hides nor deletes itself, so
    // whoever creates it must connect these signals.
    connect(ui->closeButton, &QPushButton::clicked, this, &PurchaseNoble::ClosePuchaseForm);
    connect(ui->purchaseButton, &QPushButton::clicked, this, &PurchaseNoble::OpenNobleForm);
}

PurchaseNoble::~PurchaseNoble() = default;
