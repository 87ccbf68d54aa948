/*
 * Builds a user's row out of labels and turns pointer events on it into signals. SetUserInfo picks
 * pictures through the static choosers and describes each label in an ItemLabelInfo, which
 * AddLabel turns into a widget at the end of the row's layout. In audience rows the last label
 * carries the anchor card, the list's shared one or the row's own, and that choice is made while
 * the labels are added. Hovers arrive through HandSubWidgetSignal and right clicks through
 * mousePressEvent; both lead to ShowUserInfoCard.
 */
#include "UserInfoItemWidget.h"

#include "AncLevTipWidget.h"
#include "LumoLabelTip.h"
#include "PlainText.h"
#include "ShowDataManager.h"
#include "UserRecords.h"
#include "ui_UserInfoItemWidget.h"

#include <QBitmap>
#include <QLayoutItem>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>

namespace {

const QString kPrefix = QStringLiteral(":/SceneAudienceWidget/");
const QColor kRowHoverColor(222, 240, 250, 255);
// The widest a name may be in a row: a longer one ends with "…" (whole in
// its tool tip), so that the pictures after it stay in the list.
constexpr int kMaxNameWidth = 130;

QString picture(const char* name)
{
    return kPrefix + QLatin1String(name);
}

} // namespace

UserInfoItemWidget::UserInfoItemWidget(QWidget* parent, Qt::WindowFlags flags)
    : LumoItemListWidget(parent, flags), ui(std::make_unique<Ui::UserInfoItemWidgetClass>())
{
    ui->setupUi(this);
}

// Must stay in this file: the unique_ptr members need the complete form and card classes to delete
// them.
UserInfoItemWidget::~UserInfoItemWidget() = default;

AncLevTipWidget* UserInfoItemWidget::GetTipWidget() const
{
    // Creates nothing, unlike tipCard(), so the result can be null. The QPointer clears itself
    // when the shared card is deleted, and the row then falls back on its own card, if it made
    // one.
    return m_sharedTipWidget ? m_sharedTipWidget.data() : m_tipWidget.get();
}

void UserInfoItemWidget::SetSharedTipWidget(AncLevTipWidget* card)
{
    m_sharedTipWidget = card;
}

AncLevTipWidget* UserInfoItemWidget::tipCard()
{
    if (m_sharedTipWidget) {
        return m_sharedTipWidget;
    }
    if (!m_tipWidget) {
        // A card is two hidden dialogs and a dozen widgets: made only for a
        // row that shows an anchor level and has no shared card.
        m_tipWidget = std::make_unique<AncLevTipWidget>(nullptr, Qt::WindowFlags());
        m_tipWidget->hide();
    }
    return m_tipWidget.get();
}

bool UserInfoItemWidget::eventFilter(QObject* watched, QEvent* event)
{
    // A shared card shows the user of the row the pointer is over.
    if (watched == m_anchorLabel && event->type() == QEvent::Enter) {
        // An event filter runs before the label's own handler, so the card has its user before the
        // label reacts to the pointer.
        if (AncLevTipWidget* card = GetTipWidget()) {
            card->SetUserId(m_nTipUserId);
        }
    }
    return LumoItemListWidget::eventFilter(watched, event);
}

void UserInfoItemWidget::SetListType(int listType)
{
    // SetUserInfo takes its own list type and does not read this one, so both calls need the same
    // kind. An unknown kind is stored too, but the margins stay as they were.
    m_nListType = listType;
    switch (listType) {
    case AudienceList:
        setContentsMargins(18, 0, 0, 0);
        break;
    case ManagerList:
        setContentsMargins(10, 0, 0, 0);
        break;
    case SearchList:
    case 3:
        setContentsMargins(6, 0, 1, 0);
        break;
    default:
        break;
    }
}

QWidget* UserInfoItemWidget::GetLabel(int index)
{
    // The index counts layout items, so the stretch that ends a row is an item as well; it holds
    // no widget and gives null.
    QLayoutItem* item = index >= 0 ? ui->horizontalLayout->itemAt(index) : nullptr;
    return item ? item->widget() : nullptr;
}

void UserInfoItemWidget::AddLabel(ItemLabelInfo info)
{
    auto* label = new LumoLabelTip(this); // owned by the row
    label->SetLabelType(info.type);
    label->setToolTip(info.toolTip);
    label->adjustSize();
    label->SetBgColor(QColor());
    SetCurItemBgColor(kRowHoverColor);
    // The pointer leaving the row gives its entry back the ground it had
    // before (the list's own, or the selection colour the list sets): a
    // resting colour equal to the hover colour would leave every row the
    // pointer crossed looking hovered.
    SetOldItemBgColor(QColor());

    int pictureWidth = 0;
    if (info.type == 0) {
        // Names come from other users: shown as they are, never as markup.
        label->setTextFormat(Qt::PlainText);
        label->SetTextColor(info.textColor);
        // The style sheet's font is applied only when the label is polished; without this the name
        // would be measured in the wrong font and cut at the wrong place.
        label->ensurePolished();
        const QString shown =
            label->fontMetrics().elidedText(info.text, Qt::ElideRight, kMaxNameWidth);
        label->setText(shown);
        if (shown != info.text) {
            label->setToolTip(PlainText::toolTip(info.text));
        }
        label->adjustSize();
    } else if (info.type == 1) {
        label->setProperty(kPictureProperty, info.picture);
        QPixmap pixmap;
        if (!info.picture.isEmpty()) {
            pixmap.load(info.picture);
        }
        // An empty or unloadable path gives a null pixmap and so a label of size 0 by 0. It takes
        // no room of its own but keeps its place in the layout, so the indexes of later labels do
        // not shift.
        label->setFixedSize(pixmap.size());
        if (!pixmap.isNull()) {
            // The mask cuts the label to the picture's shape, so fully transparent pixels do not
            // count as part of it for the pointer.
            label->setMask(pixmap.mask());
        }
        label->setPixmap(pixmap);
        pictureWidth = pixmap.width();
    }
    // The row grows by each picture's width, for example by 16 and then 14 pixels for two
    // pictures. Text labels add nothing, and a second SetUserInfo call would widen the row again.
    setFixedWidth(width() + pictureWidth);

    label->SetTipWidget(info.hasTip, info.tipWidget, EDIRECTION_BOTTOM, QPoint(0, 0));
    label->SetSendSinalToParentWidget(info.sendToParent);
    connect(label, &LumoLabelTip::ShowUserInfoCard, this, &UserInfoItemWidget::HandSubWidgetSignal);
    ui->horizontalLayout->addWidget(label);
}

void UserInfoItemWidget::SetUserInfo(SHOW_USER_INFO info, int listType)
{
    const QColor textColor = info.m_nVipLevel > 0 ? QColor(Qt::red) : QColor(0, 0, 0, 255);
    auto pictureLabel = [&](const QString& path, bool send, const QString& toolTip = QString()) {
        ItemLabelInfo label;
        label.type = 1;
        label.picture = path;
        label.toolTip = toolTip;
        label.textColor = textColor;
        label.sendToParent = send;
        AddLabel(label);
    };
    auto textLabel = [&](const QString& text, bool send) {
        ItemLabelInfo label;
        label.type = 0;
        label.text = text;
        label.textColor = textColor;
        label.sendToParent = send;
        AddLabel(label);
    };

    switch (listType) {
    // The labels come in a fixed order that GetLabel callers can count on: talk state 0, VIP or
    // platform 1, vest 2, name 3, class 4, noble 5, anchor level 6. A value without a picture
    // still adds its label.
    case AudienceList: {
        pictureLabel(GetTalkStateIcon(info.m_nTalkType), false);
        pictureLabel(info.m_nVipLevel != 0 ? GetVipIcon(info.m_nVipLevel)
                                           : GetPlatformIcon(info.m_nPlatformType),
                     true);
        pictureLabel(GetVestIcon(info.m_nVestLevel, info.m_nSex), true);
        const QString name = info.m_strNickName.isEmpty()
                                 ? QString::number(static_cast<quint64>(info.m_nLumonum))
                                 : info.m_strNickName;
        textLabel(name, true);
        pictureLabel(GetClassIcon(info.m_nLevel), true);
        pictureLabel(GetNobleIcon(info.m_nNobleLevel), false, GetNobleTitle(info.m_nNobleLevel));
        AncLevTipWidget* card = tipCard();
        card->hide();
        card->SetUserId(info.m_nUserID);
        // Kept in the row because a shared card holds one user at a time: the next row filled
        // overwrites the id just set, and eventFilter puts this one back on hover.
        m_nTipUserId = info.m_nUserID;
        ItemLabelInfo anchor;
        anchor.type = 1;
        anchor.picture = GetAncLevIcon(info.m_nAnchorLevel);
        anchor.textColor = textColor;
        anchor.hasTip = true;
        anchor.tipWidget = card;
        AddLabel(anchor);
        // Has to run before addStretch(), while the anchor label is still the last item;
        // afterwards the last item would be the stretch and this would be null.
        m_anchorLabel = GetLabel(ui->horizontalLayout->count() - 1);
        if (m_anchorLabel) {
            m_anchorLabel->installEventFilter(this);
        }
        ui->horizontalLayout->addStretch();
        break;
    }
    case ManagerList:
        pictureLabel(GetTalkStateIcon(info.m_nTalkType), false);
        pictureLabel(GetVestIcon(info.m_nVestLevel, info.m_nSex), false);
        textLabel(info.m_strNickName, false);
        ui->horizontalLayout->addStretch();
        break;
    case SearchList:
        pictureLabel(GetVestIcon(info.m_nVestLevel, info.m_nSex), false);
        textLabel(info.m_strNickName, false);
        ui->horizontalLayout->addStretch();
        break;
    default:
        break;
    }
}

void UserInfoItemWidget::HandSubWidgetSignal(bool bsend)
{
    // The user id is read from the list entry, so a row outside a list has nobody to report.
    if (!GetListItem()) {
        return;
    }
    const QVariant value = GetItemData(-1);
    emit ShowUserInfoCard(static_cast<qlonglong>(value.toLongLong()), bsend);
}

void UserInfoItemWidget::mousePressEvent(QMouseEvent* event)
{
    QMenu* menu = GetItemMenu();
    if (event->button() == Qt::RightButton && menu) {
        ShowDataManager* data = ShowDataManager::instance();
        // Without a data manager no row counts as the user's own, so the menu opens for every row
        // that has one. On the own row a right click opens nothing.
        const bool own = data && GetItemDate() == data->currentUserId();
        if (!own) {
            // The hover card would open at the same point as the menu and
            // cover it: the menu takes its place.
            emit ShowUserInfoCard(GetItemDate(), false);
            ShowRightMenu(GetItemDate());
            menu->popup(event->globalPos());
        }
    }
    // Not the base's handler: it would pop the menu up a second time.
    QWidget::mousePressEvent(event);
}

QString UserInfoItemWidget::GetTalkStateIcon(int talkState)
{
    switch (talkState) {
    case 0:
        return picture("pic_mic_novoice");
    case 1:
    case 2:
        return picture("pic_mic_voice");
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        return picture("pic_mic_stopvoice");
    case 8:
        return picture("pic_linkmic_voice");
    case 9:
        return picture("pic_linkmic_novoice");
    default:
        return {};
    }
}

QString UserInfoItemWidget::GetPlatformIcon(int platform)
{
    switch (platform) {
    case 0:
    case 1:
        return picture("pic_ico_06");
    case 2:
        return picture("pic_ico_04");
    case 3:
        return picture("pic_ico_03");
    case 4:
        return picture("pic_ico_05");
    case 5:
        return picture("pic_ico_07");
    case 6:
        return picture("pic_ico_08");
    default:
        return {};
    }
}

QString UserInfoItemWidget::GetVipIcon(int vipLevel)
{
    // Levels outside 1 to 6 share one fallback picture: 7 and -1 both give pic_ico_06. SetUserInfo
    // asks for the platform picture instead when the level is 0.
    if (vipLevel >= 1 && vipLevel <= 6) {
        return kPrefix + QStringLiteral("pic_ico_vip%1").arg(vipLevel);
    }
    return picture("pic_ico_06");
}

QString UserInfoItemWidget::GetVestIcon(int manageLevel, int gender)
{
    // Picture numbers for a man; a woman's picture is the next number.
    static const int kManPictures[] = {13, 17, 11, 5, 7, 9, 3, 1, 1};
    // Checked before the lookup, since the table has entries for levels 0 to 8 only.
    if (manageLevel < 0 || manageLevel > 8 || (gender != 0 && gender != 1)) {
        return {};
    }
    // Level 6 with gender 1 gives 3 and the name pic_ico_vest_03, padded to two digits; gender 0
    // gives pic_ico_vest_04. Levels 7 and 8 share a picture.
    const int number = kManPictures[manageLevel] + (gender == 1 ? 0 : 1);
    return kPrefix + QStringLiteral("pic_ico_vest_%1").arg(number, 2, 10, QLatin1Char('0'));
}

QString UserInfoItemWidget::GetClassIcon(int classValue)
{
    static const char* const kThresholds[] = {"0",    "1",    "2",     "3",     "14",
                                              "33",   "60",   "248",   "564",   "1008",
                                              "4064", "9168", "16320", "65408", "147264"};
    static const int kPictures[] = {1, 3, 4, 5, 7, 8, 9, 11, 12, 13, 15, 16, 17, 19, 20};
    // This start value survives only when no threshold lies below classValue, that is for 0 and
    // less: 0 gives the first picture, a negative value fails the range check and gives none.
    int result = classValue;
    for (int position = 14; position >= 0; --position) {
        // Searches from the highest threshold down for the first one strictly below the value. 100
        // stops at 60, position 6, and gives pic_class_9; exactly 60 stops at 33 and gives
        // pic_class_8.
        if (QString::fromLatin1(kThresholds[position]).toInt() < classValue) {
            result = position;
            break;
        }
    }
    if (result < 0 || result > 14) {
        return {};
    }
    return kPrefix + QStringLiteral("pic_class_%1").arg(kPictures[result]);
}

QString UserInfoItemWidget::GetNobleIcon(int nobleLevel)
{
    // Levels start at 1, hence the index minus one. The order must match kTitles in GetNobleTitle,
    // or a badge would get another rank's tool tip.
    static const char* const kBadges[] = {"xu_16", "na_16", "zi_16", "bo_16",
                                          "ho_16", "go_16", "wa_16"};
    if (nobleLevel < 1 || nobleLevel > 7) {
        return {};
    }
    return picture(kBadges[nobleLevel - 1]);
}

QString UserInfoItemWidget::GetNobleTitle(int nobleLevel)
{
    static const char* const kTitles[] = {"勋爵", "男爵", "子爵", "伯爵", "侯爵", "公爵", "国王"};
    if (nobleLevel < 1 || nobleLevel > 7) {
        return {};
    }
    return QString::fromUtf8(kTitles[nobleLevel - 1]);
}

QString UserInfoItemWidget::GetAncLevIcon(int anchorLevel)
{
    if (anchorLevel == 0) {
        return {};
    }
    for (int band = 1; band <= 4; ++band) {
        // Bands are ten levels wide and include both ends: 10 is in band 1, 11 in band 2, and 25
        // falls in 21 to 30, giving icon_ancLev_03. Level 41 is past the last band and gets
        // icon_ancLev_05.
        if (anchorLevel >= (band - 1) * 10 + 1 && anchorLevel <= band * 10) {
            return kPrefix + QStringLiteral("icon_ancLev_0%1").arg(band);
        }
    }
    return picture("icon_ancLev_05");
}
