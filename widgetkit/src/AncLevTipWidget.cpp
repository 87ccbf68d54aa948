/*
 * Shows a hover card about one anchor: level badge, name, picture and a check box for live
 * notifications. The owner passes the user id to SetUserId before showing the card, because the
 * data request, the subscription lookup and the answer filters all use it. Each show asks the
 * signal hub for the data, and UpdateAncPicsInfo then fills the card from the room state. A click
 * on the box goes to DirBroNoticeMe, which sends a subscription at once but puts a confirmation
 * prompt before an unsubscription. The card hides itself when the pointer leaves.
 */
#include "AncLevTipWidget.h"

#include "DataIntActGlobalSignal.h"
#include "DialogPlacement.h"
#include "HttpReqAndRes.h"
#include "PromptWidget.h"
#include "ShowDataManager.h"
#include "ui_AncLevTipWidget.h"

#include <QBitmap>
#include <QCheckBox>
#include <QLabel>
#include <QMutexLocker>
#include <QPixmap>

namespace {

constexpr int kBarHeight = 30;
const char kTextStyle[] = "font-size:12px; font-family:微软雅黑; color:#ffffff;";

// Picks the badge by bands of ten levels: 10 still gives icon_09, 11 already gives icon_1019.
// Level 0 gives an empty path, which SetAncLenPic turns into no badge.
QString levelPicture(int level)
{
    if (level == 0) {
        return QString();
    }
    if (level >= 1 && level <= 10) {
        return QStringLiteral(":/AncLevTipWidget/icon_09");
    }
    if (level >= 11 && level <= 20) {
        return QStringLiteral(":/AncLevTipWidget/icon_1019");
    }
    if (level >= 21 && level <= 30) {
        return QStringLiteral(":/AncLevTipWidget/icon_2029");
    }
    if (level >= 31 && level <= 40) {
        return QStringLiteral(":/AncLevTipWidget/icon_4049");
    }
    return QStringLiteral(":/AncLevTipWidget/icon_5059");
}

} // namespace

AncLevTipWidget::AncLevTipWidget(QWidget* parent, Qt::WindowFlags)
    : QWidget(parent), ui(std::make_unique<Ui::AncLevTipWidgetClass>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);
    InitSubWidgets();

    // Qt does not emit clicked() from setChecked, so the setChecked calls in this class do not run
    // DirBroNoticeMe again.
    connect(m_pNoticeCheckBox, SIGNAL(clicked()), this, SLOT(DirBroNoticeMe()));
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    connect(hub, SIGNAL(UpDataUI_SetLiveNotifyMe_signle(qlonglong, qlonglong)), this,
            SLOT(UpdateDirBroNoticeRes(qint64, qint64)));
    connect(hub, SIGNAL(UpdateAncPics_signle(qlonglong)), this, SLOT(UpdateAncPicsInfo(qint64)));

    SetAncLenPic(1);
    SetAncName(QStringLiteral("【主播Lumo】关注一下"));
    SetAncPic(QStringLiteral(":/AncLevTipWidget/image/header.png"));
    SetNoticeSelected(false);
}

AncLevTipWidget::~AncLevTipWidget() = default;

void AncLevTipWidget::InitSubWidgets()
{
    m_pLevelLabel = new QLabel(this);
    m_pLevelLabel->move(15, 9);
    m_pLevelLabel->show();

    m_pHeaderBar = new QWidget(this);
    m_pHeaderBar->setAttribute(Qt::WA_StyledBackground);
    // Together with the move to x = 1 this leaves one pixel free on each side. width() is already
    // the form's width because setupUi ran first.
    m_pHeaderBar->setFixedSize(width() - 2, kBarHeight);
    m_pHeaderBar->setStyleSheet(QStringLiteral(
        "QWidget{background-color: rgba(49, 67, 79, 250);border-top-right-radius: 4px; "
        "border-top-left-radius: 4px; border:0px solid rgba(49, 67, 79, 250); }"));
    m_pHeaderBar->move(1, 1);
    m_pHeaderBar->show();
    // The badge belongs on the header bar, not under it.
    m_pLevelLabel->raise();

    m_pNameLabel = new QLabel(this);
    m_pNameLabel->setTextFormat(Qt::PlainText);
    m_pNameLabel->setStyleSheet(QString::fromUtf8(kTextStyle));
    m_pNameLabel->move(67, 32);

    m_pBottomBar = new QWidget(this);
    m_pBottomBar->setAttribute(Qt::WA_StyledBackground);
    m_pBottomBar->setFixedSize(width() - 2, kBarHeight);
    m_pBottomBar->setStyleSheet(QStringLiteral(
        "QWidget{background-color: rgba(56, 66, 75, 204); border-bottom-right-radius: 3px; "
        "border-bottom-left-radius: 3px; border:0px solid rgba(56, 66, 75, 204); }"));
    m_pBottomBar->move(1, 201);
    m_pBottomBar->show();

    m_pNoticeCheckBox = new QCheckBox(this);
    m_pNoticeCheckBox->setStyleSheet(QString::fromUtf8(kTextStyle));
    m_pNoticeCheckBox->setText(QStringLiteral("直播时通知我"));
    m_pNoticeCheckBox->move(160, 230);
    m_pNoticeCheckBox->hide();

    // It has no parent widget, so the unique_ptr alone deletes it. PromptWidget hides its cancel
    // button until SetcancelBtn is called, and only its OK button emits signal_clicked, so
    // cancelling or closing leaves the subscription alone.
    m_pCancelPrompt = std::make_unique<PromptWidget>();
    m_pCancelPrompt->SetcancelBtn();
    m_pCancelPrompt->SetTitle(QStringLiteral("操作提示"));
    m_pCancelPrompt->SetText(
        QStringLiteral("亲，您确定要取消订阅吗？取消后再也收不到我的直播通知了哦"));
    connect(m_pCancelPrompt.get(), SIGNAL(signal_clicked(void*)), this,
            SLOT(slot_cancel_clicked(void*)));

    m_pSelfPrompt = std::make_unique<PromptWidget>();
    m_pSelfPrompt->SetTitle(QStringLiteral("操作提示"));
    m_pSelfPrompt->SetText(QStringLiteral("不能订阅自己"));
}

void AncLevTipWidget::SetUserId(qint64 userId)
{
    m_nUserId = userId;
}

void AncLevTipWidget::SetAncPic(QString path)
{
    QPixmap picture;
    // A path that cannot be loaded keeps the picture shown before.
    if (!picture.load(path)) {
        return;
    }
    ui->m_ancPicLabel->setPixmap(
        picture.scaled(264, 228, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void AncLevTipWidget::SetAncName(QString name)
{
    // The style sheet's font applies only once the label is polished; measured earlier, the name
    // could get the wrong width.
    m_pNameLabel->ensurePolished();
    const int nameWidth = m_pNameLabel->fontMetrics().horizontalAdvance(name);
    m_pNameLabel->setFixedWidth(nameWidth);
    // Centres the label: in a window 266 wide, a name of 100 pixels starts at x = 83.
    m_pNameLabel->move((width() - nameWidth) / 2, m_pNameLabel->y());
    m_pNameLabel->setText(name);
}

void AncLevTipWidget::SetAncLenPic(int level)
{
    m_strLevelPicture = levelPicture(level);
    const QPixmap picture = m_strLevelPicture.isEmpty() ? QPixmap() : QPixmap(m_strLevelPicture);
    // Without a picture the size is 0 x 0 and the old mask is cleared, so the label takes no room.
    // With one, the mask cuts the label to the picture's opaque pixels.
    m_pLevelLabel->setFixedSize(picture.size());
    if (picture.isNull()) {
        m_pLevelLabel->clearMask();
    } else {
        m_pLevelLabel->setMask(picture.mask());
    }
    m_pLevelLabel->setPixmap(picture);
}

void AncLevTipWidget::SetNoticeSelected(bool selected)
{
    m_pNoticeCheckBox->setChecked(selected);
}

void AncLevTipWidget::updateCheckable()
{
    ShowDataManager* data = ShowDataManager::instance();
    const qint64 anchorId = data->currentAnchorInfo().m_Anchor_id;
    // The own user and an absent anchor (id 0) cannot be subscribed to. Turning checkable off also
    // clears the tick in Qt.
    m_pNoticeCheckBox->setCheckable(anchorId != 0 && anchorId != data->currentUserId());
}

void AncLevTipWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    DataIntActGlobalSignal::instance()->GetAncPics(m_nUserId);
    bool subscribed = false;
    {
        // The mutex is held for this lookup only; the widgets are updated after its release.
        QMutexLocker locker(HttpReqAndRes::replyDataMutex());
        subscribed = ShowDataManager::instance()->m_liveNotifyAnchorList.contains(m_nUserId);
    }
    // Checkable comes first: Qt ignores setChecked(true) on a button that is not checkable, so the
    // tick would be lost the other way round.
    updateCheckable();
    SetNoticeSelected(subscribed);
}

void AncLevTipWidget::paintEvent(QPaintEvent* event)
{
    updateCheckable();
    QWidget::paintEvent(event);
}

void AncLevTipWidget::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    show();
}

void AncLevTipWidget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    hide();
}

void AncLevTipWidget::UpdateAncPicsInfo(qint64 userid)
{
    if (userid != m_nUserId) {
        return;
    }
    ShowDataManager* data = ShowDataManager::instance();
    // Entries are copied under the lock and shown after its release, so loading a picture does not
    // hold up other users of the map. The list is searched only when the map lacks the user; if it
    // holds several entries for the id, the last one shown wins.
    QList<SHOW_USER_INFO> found;
    {
        QMutexLocker locker(&data->m_onlineUserMutex);
        const auto it = data->m_userInfoMap.constFind(userid);
        if (it != data->m_userInfoMap.constEnd()) {
            found.append(it.value());
        } else {
            for (const SHOW_USER_INFO& user : data->m_ChannelUserList) {
                if (user.m_nUserID == userid) {
                    found.append(user);
                }
            }
        }
    }
    const qint64 anchorId = data->currentAnchorInfo().m_Anchor_id;
    for (const SHOW_USER_INFO& user : found) {
        // The first room text serves as the picture path; an empty list keeps the old picture.
        if (!user.m_listRoomTexts.isEmpty()) {
            SetAncPic(user.m_listRoomTexts.first());
        }
        SetAncLenPic(user.m_nAnchorLevel);
        SetAncName(user.m_strNickName);
        if (user.m_nUserID == anchorId) {
            m_pNoticeCheckBox->show();
        }
    }
}

void AncLevTipWidget::DirBroNoticeMe()
{
    ShowDataManager* data = ShowDataManager::instance();
    const qint64 anchorId = data->currentAnchorInfo().m_Anchor_id;
    if (anchorId == 0) {
        return;
    }
    if (anchorId == data->currentUserId()) {
        DialogPlacement::openOver(m_pSelfPrompt.get(), this);
        return;
    }
    // The click has already flipped the box, so an unchecked box here means that the user wants to
    // unsubscribe.
    if (!m_pNoticeCheckBox->isChecked()) {
        // Unsubscribing waits for the confirmation.
        m_pNoticeCheckBox->setChecked(true);
        DialogPlacement::openOver(m_pCancelPrompt.get(), this);
        return;
    }
    DataIntActGlobalSignal::instance()->SetLiveNotifyMeRequest(1, static_cast<uint64>(m_nUserId));
}

void AncLevTipWidget::slot_cancel_clicked(void*)
{
    m_pNoticeCheckBox->setChecked(false);
    const qint64 anchorUserId = ShowDataManager::instance()->clearAnchorLiveNotice();
    if (anchorUserId == 0) {
        return;
    }
    DataIntActGlobalSignal::instance()->SetLiveNotifyMeRequest(0,
                                                               static_cast<uint64>(anchorUserId));
}

void AncLevTipWidget::UpdateDirBroNoticeRes(qint64 result, qint64 anchorId)
{
    if (anchorId != m_nUserId || result != 1) {
        return;
    }
    m_pNoticeCheckBox->setChecked(!m_pNoticeCheckBox->isChecked());
}
