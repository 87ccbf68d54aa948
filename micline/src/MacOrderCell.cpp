/*
 * Draws one row of the microphone queue as a strip of labels and turns its right-click menu into
 * commands to the service. InitUserInfo appends the labels in a fixed order (sign 0, number 1,
 * vest 2, nickname 3, anchor level 4), and the setters later find them by these indexes, so it is
 * meant to run once per cell and before any setter. A right click rebuilds the menu from the own
 * user's rights and the row's place in the queue. A chosen entry notes its target in the owning
 * list where the answer needs it, then sends the request; the row itself never changes the queue.
 */
#include "MacOrderCell.h"

#include "DataIntActGlobalSignal.h"
#include "LumoLabelTip.h"
#include "MacListWidget.h"
#include "MicLog.h"
#include "MicRoomState.h"
#include "PlainText.h"
#include "ui_MacOrderCell.h"

#include <QBitmap>
#include <QListWidgetItem>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>

using namespace micline::detail;

namespace {

const QColor kTextColor(122, 100, 0, 255);
const QColor kHoverColor(222, 240, 250, 255);

// Upper bound for the item count that ChangeFirstCellSkin accepts.
constexpr int kMaxLayoutItems = 10000000;
// Also the last index of the vest table in GetVestPic, so the two must grow together.
constexpr int kMaxManageLevel = 8;
// The widest a name may be in a queue row.
constexpr int kMaxNameWidth = 130;

QString micPic(const char* name)
{
    return QStringLiteral(":/MicOrderWidget/") + QLatin1String(name);
}

enum class LabelShape
{
    Keep,     // the label keeps its size and shape
    ToPicture // the label takes the picture's size and shape
};

// Shows a picture on a label and remembers its path there; an empty path
// clears the label.
void showPicture(QWidget* widget, const QString& path, LabelShape shape)
{
    // The cast gives null for a null widget as well, so callers may pass on the result of LabelAt
    // unchecked.
    auto* label = qobject_cast<QLabel*>(widget);
    if (!label) {
        return;
    }
    QPixmap pixmap;
    if (!path.isEmpty()) {
        pixmap.load(path);
    }
    if (shape == LabelShape::ToPicture) {
        // With an empty path or a picture that fails to load the pixmap is 0 by 0, and the label
        // shrinks to nothing. Keep avoids this.
        label->setFixedSize(pixmap.size());
        const QBitmap mask = pixmap.mask();
        if (!mask.isNull()) {
            label->setMask(mask);
        }
    }
    label->setPixmap(pixmap);
    // The path is kept as a property because a pixmap cannot tell which file it came from.
    label->setProperty(MacOrderCell::kPictureProperty, path);
    if (shape == LabelShape::Keep) {
        label->update();
    }
}

} // namespace

// Sets up just the form; the labels appear with InitUserInfo, and until then the setters find
// nothing to change.
MacOrderCell::MacOrderCell(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::MacOrderCellForm>())
{
    ui->setupUi(this);
}

MacOrderCell::~MacOrderCell() = default;

// Levels go in bands of ten: 20 still gets picture 02 and 21 gets 03. Level 0 has no picture, and
// 41 or more falls through to 05.
QString MacOrderCell::GetAnchorLevelPic(int anchorLevel)
{
    if (anchorLevel == 0) {
        return QString();
    }
    if (anchorLevel >= 1 && anchorLevel <= 10) {
        return micPic("icon_anclev_01");
    }
    if (anchorLevel >= 11 && anchorLevel <= 20) {
        return micPic("icon_anclev_02");
    }
    if (anchorLevel >= 21 && anchorLevel <= 30) {
        return micPic("icon_anclev_03");
    }
    if (anchorLevel >= 31 && anchorLevel <= 40) {
        return micPic("icon_anclev_04");
    }
    return micPic("icon_anclev_05");
}

QString MacOrderCell::GetVestPic(int manageLevel, int gender)
{
    // Pictures for a man; a woman's is the next number.
    static const int kManPictures[kMaxManageLevel + 1] = {13, 17, 11, 5, 7, 9, 3, 1, 1};
    if (manageLevel < 0 || manageLevel > kMaxManageLevel) {
        return QString();
    }
    // Level 3 is 5 in the table, so a man gets picture 05 and a woman 06. Any gender other than 1
    // counts as a woman. The number is padded to two digits to match the file names.
    const int number = kManPictures[manageLevel] + (gender == 1 ? 0 : 1);
    return QStringLiteral(":/MicOrderWidget/pic_ico_vest_%1").arg(number, 2, 10, QLatin1Char('0'));
}

// Several light types share one picture. An unknown type gives an empty path, which clears the
// sign when SetMicStateLight shows it.
QString MacOrderCell::MicStateLightPic(int lightType)
{
    switch (lightType) {
    case 0:
        return micPic("pic_mic_novoice_m");
    case 1:
    case 2:
        return micPic("pic_mic_voice_m");
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        return micPic("pic_mic_stopvoice_m");
    case 8:
        return micPic("pic_linkmic_voice");
    case 9:
        return micPic("pic_linkmic_novoice");
    default:
        return QString();
    }
}

void MacOrderCell::InitUserInfo(MacOrderCellInfo info)
{
    // Stored first because AddVestLabel reads the level and gender from the member and not from
    // the argument.
    m_cellInfo = info;
    int anchorLevel = 0;
    ShowDataManager* data = manager();
    quint64 ownId = 0;
    if (data) {
        SHOW_USER_INFO user;
        // Without a manager or a known user the level stays 0; its label is still added below,
        // empty, and SetAnchorLevel can fill it later.
        if (data->GetUserInfo(static_cast<qint64>(info.userId), user)) {
            anchorLevel = user.m_nAnchorLevel;
        }
        ownId = ownUserId(*data);
    }

    LabelTipInfo sign;
    sign.type = 1;
    sign.picture =
        info.linked || info.firstLinked ? micPic("pic_linkmic_voice") : micPic("pic_mic_novoice_m");
    AddLabelTip(sign);

    LabelTipInfo position;
    position.type = 0;
    position.text = QStringLiteral("%1.").arg(info.position);
    position.textColor = kTextColor;
    AddLabelTip(position);

    AddVestLabel();

    LabelTipInfo nick;
    nick.type = 0;
    nick.text = info.nickName;
    nick.textColor = kTextColor;
    AddLabelTip(nick);
    // Works on label 3, so it can only follow the AddLabelTip call that creates that label.
    SetNickName(info.nickName); // elided as every later name

    LabelTipInfo level;
    level.type = 1;
    level.picture = GetAnchorLevelPic(anchorLevel);
    AddLabelTip(level);

    MIC_LOG(kListSource, kOrderLog,
            QStringLiteral(
                "MacOrderCell::InitUserInfo():当前用户[%1]取得麦序列表用户ID[%2]的主播成长等级[%3]")
                .arg(ownId)
                .arg(info.userId)
                .arg(anchorLevel));
    // The stretch takes the spare width and keeps the labels together on the left. It is layout
    // item 5 and has no widget, so LabelAt(5) is null.
    ui->horizontalLayout->addStretch(0);
}

void MacOrderCell::AddVestLabel()
{
    // A level outside 0 to 8 keeps an empty vest label, so that the nick name
    // and the anchor level stay at the positions the setters address.
    LabelTipInfo vest;
    vest.type = 1;
    vest.picture = GetVestPic(m_cellInfo.manageLevel, m_cellInfo.gender);
    AddLabelTip(vest);
}

void MacOrderCell::AddLabelTip(LabelTipInfo info)
{
    auto* label = new LumoLabelTip(this);
    // Text labels show a nickname or the row's number: never markup.
    PlainText::setPlain(label);
    label->SetLabelType(info.type);
    label->SetBgColor(QColor());
    m_curBgColor = kHoverColor;
    m_oldBgColor = kHoverColor;

    // Counts the width a picture adds to the row; text labels add nothing here.
    int extraWidth = 0;
    if (info.type == 0) {
        label->SetTextColor(info.textColor);
        label->setText(info.text);
        label->adjustSize();
    } else if (!info.picture.isEmpty()) {
        QPixmap pixmap(info.picture);
        label->setFixedSize(pixmap.size());
        const QBitmap mask = pixmap.mask();
        if (!mask.isNull()) {
            label->setMask(mask);
        }
        label->setPixmap(pixmap);
        label->setProperty(kPictureProperty, info.picture);
        extraWidth = pixmap.width();
    } else {
        label->setText(QString());
        label->setProperty(kPictureProperty, QString());
        // An empty picture still reserves 16 pixels, so the label keeps a place in the row.
        extraWidth = 16;
    }
    // The row grows with each label: pictures 20 and 18 pixels wide and an empty one add 54 in
    // total.
    setFixedWidth(width() + extraWidth);
    label->SetTipWidget(info.showTip, info.tipWidget, EDIRECTION_TOP, QPoint(0, 0));
    // The order of these calls decides the index under which LabelAt finds the label.
    ui->horizontalLayout->addWidget(label, 0);
}

// Gives null for an index outside the layout and for an item that holds no widget, so callers test
// or cast the result.
QWidget* MacOrderCell::LabelAt(int index) const
{
    if (index < 0 || index >= ui->horizontalLayout->count()) {
        return nullptr;
    }
    return ui->horizontalLayout->itemAt(index)->widget();
}

// Without an item hovering changes no colour, and list() falls back to the global list.
void MacOrderCell::SetListItem(QListWidgetItem* item)
{
    m_listItem = item;
}

void MacOrderCell::SetSelected(bool selected)
{
    m_selected = selected;
}

// This is the colour leaveEvent puts on the row, whether selected or not, so it has to fit the
// row's present selection.
void MacOrderCell::SetOldItemBgColor(QColor color)
{
    m_oldBgColor = color;
}

void MacOrderCell::SetCurItemBgColor(QColor color)
{
    m_curBgColor = color;
}

// Changes the label alone; m_cellInfo.position keeps its value.
void MacOrderCell::SetPosition(int position)
{
    if (auto* label = qobject_cast<QLabel*>(LabelAt(1))) {
        label->setText(QStringLiteral("%1.").arg(position));
        label->adjustSize();
        label->update();
    }
}

// True means that the layout has an item at this index, not that a picture was loaded or shown.
bool MacOrderCell::SetLabelPic(int index, QString path)
{
    if (index < 0 || ui->horizontalLayout->count() < index + 1) {
        return false;
    }
    showPicture(LabelAt(index), path, LabelShape::ToPicture);
    return true;
}

// "First" is the row's first label, the sign, and not the first row: slot_ConnFirMic calls this on
// the partner's row too.
void MacOrderCell::ChangeFirstCellSkin(QString skinPath)
{
    const int count = ui->horizontalLayout->count();
    if (count < 1 || count > kMaxLayoutItems) {
        MIC_LOG(kListSource, kOrderLog,
                QStringLiteral("MacOrderCell::ChangeFirstCellSkin-SkinPath:%1;count:%2")
                    .arg(skinPath)
                    .arg(count));
        return;
    }
    QWidget* first = LabelAt(0);
    if (!first) {
        return;
    }
    showPicture(first, skinPath, LabelShape::ToPicture);
}

void MacOrderCell::SetMicStateLight(int lightType)
{
    // The label keeps its size here, so a change of light does not shift the number and name
    // beside it.
    showPicture(LabelAt(0), MicStateLightPic(lightType), LabelShape::Keep);
}

void MacOrderCell::SetAnchorLevel(int anchorLevel)
{
    // Label 4 is the last one InitUserInfo adds.
    if (QWidget* widget = LabelAt(4)) {
        showPicture(widget, GetAnchorLevelPic(anchorLevel), LabelShape::Keep);
    }
}

void MacOrderCell::SetNickName(QString nickName)
{
    if (auto* label = qobject_cast<QLabel*>(LabelAt(3))) {
        // A name too long for the row ends with "…" (whole in its tool tip):
        // the row's other pictures stay in the list.
        label->ensurePolished();
        // The font from a style sheet applies once the label is polished; measured earlier, the
        // name could be cut at the wrong width.
        const QString shown =
            label->fontMetrics().elidedText(nickName, Qt::ElideRight, kMaxNameWidth);
        label->setText(shown);
        // A name that fits clears the tool tip, or that of an earlier, longer name would stay.
        label->setToolTip(shown != nickName ? PlainText::toolTip(nickName) : QString());
        label->adjustSize();
        label->update();
    }
}

// Paints the vest for the given level but does not store it; GetManageLevel goes on answering from
// m_cellInfo.
void MacOrderCell::SetVestLevel(int manageLevel)
{
    showPicture(LabelAt(2), GetVestPic(manageLevel, m_cellInfo.gender), LabelShape::Keep);
}

int MacOrderCell::GetManageLevel() const
{
    const int level = m_cellInfo.manageLevel;
    // A level outside 0 to 8 is reported as 0, although GetVestPic shows no vest for it.
    return level >= 0 && level <= kMaxManageLevel ? level : 0;
}

// ---- Hover -----------------------------------------------------------------

void MacOrderCell::enterEvent(QEvent* event)
{
    // A selected row keeps its colour under the mouse. Otherwise the normal colour is noted for
    // leaveEvent before the hover colour goes on.
    if (!m_selected && m_listItem) {
        m_oldBgColor = m_normalBgColor;
        m_listItem->setBackground(m_curBgColor);
    }
    QWidget::enterEvent(event);
}

void MacOrderCell::leaveEvent(QEvent* event)
{
    // An invalid colour would leave the item without a background of its own, so the normal one
    // stands in.
    if (!m_oldBgColor.isValid()) {
        m_oldBgColor = m_normalBgColor;
    }
    if (m_listItem) {
        m_listItem->setBackground(m_oldBgColor);
    }
    QWidget::leaveEvent(event);
}

// ---- Menu ------------------------------------------------------------------

MacListWidget* MacOrderCell::list() const
{
    // The list that holds the item comes first, since the global pointer names the most recently
    // constructed list. The result can be null, which callers have to test.
    if (m_listItem) {
        if (auto* owner = qobject_cast<MacListWidget*>(m_listItem->listWidget())) {
            return owner;
        }
    }
    return g_pMacListWidget;
}

void MacOrderCell::DeleteMenuActions()
{
    // The actions belong to the cell and not to the menu, so deleting the menu alone would leave
    // them behind. Setting the pointers to null makes a second call harmless.
    for (QAction** action :
         {&m_addTimeAction, &m_dispatFirMicAction, &m_remFromMicAction, &m_clearMicAction,
          &m_connFirMicAction, &m_disConnMicAction, &m_upOneMicAction, &m_downOneMicAction}) {
        delete *action;
        *action = nullptr;
    }
    delete m_menu;
    m_menu = nullptr;
}

// The member is passed by reference so that the new action lands where DeleteMenuActions will find
// it. m_menu must exist already.
QAction* MacOrderCell::addEntry(QAction*& member, const QString& text, void (MacOrderCell::*slot)())
{
    member = new QAction(text, this);
    m_menu->addAction(member);
    connect(member, &QAction::triggered, this, slot);
    return member;
}

QMenu* MacOrderCell::BuildMenu()
{
    ShowDataManager* data = manager();
    if (!data) {
        return nullptr;
    }
    // Frees the previous menu before its pointers are overwritten; old entries would otherwise
    // pile up as children of the cell.
    DeleteMenuActions();

    MacListWidget* owner = list();
    quint64 first = 0;
    quint64 position = 0;
    int rows = 0;
    bool hasLinked = false;
    if (owner) {
        owner->GetFirstCellUserID(first);
        owner->GetCellIndex(m_cellInfo.userId, position);
        rows = owner->count();
        hasLinked = owner->HasLinkedCell();
    }

    m_menu = new QMenu(this);
    const quint64 ownId = ownUserId(*data);
    // Below level 3 the menu stays empty.
    if (ownManageLevel(*data) < 3) {
        return m_menu;
    }
    const bool isOwner = ownId == channelOwnerId(*data);
    const bool isAnchor = ownId == anchorMicId(*data);
    const bool isSelf = ownId == m_cellInfo.userId;

    // The link with the first microphone is offered to the anchor for any
    // row not linked yet; whom it may link is the service's answer to tell.
    const auto addLinkEntry = [&] {
        // A linked row offers to end the link, to its own user and to the anchor; an unlinked one
        // offers the link to the anchor alone.
        if (m_cellInfo.linked) {
            if (isSelf || isAnchor) {
                addEntry(m_disConnMicAction, QStringLiteral("取消连麦"), &MacOrderCell::DisConnMic);
            }
        } else if (isAnchor) {
            addEntry(m_connFirMicAction, QStringLiteral("和1号连麦"), &MacOrderCell::ConnFirMic);
        }
    };

    if (m_cellInfo.userId == first) {
        if (isAnchor) {
            addEntry(m_addTimeAction, QStringLiteral("增加一倍时间"), &MacOrderCell::AddTime);
        }
        addEntry(m_remFromMicAction, QStringLiteral("从麦序中移除"), &MacOrderCell::RemFromMic);
        if (isOwner) {
            addEntry(m_clearMicAction, QStringLiteral("清除麦序"), &MacOrderCell::ClearMic);
        }
        // The link flag sits on the partner's row, so for microphone 1 the whole list is asked.
        if (hasLinked && (isSelf || isAnchor)) {
            addEntry(m_disConnMicAction, QStringLiteral("取消连麦"), &MacOrderCell::DisConnMic);
        }
    } else if (position == 2) {
        addEntry(m_remFromMicAction, QStringLiteral("从麦序中移除"), &MacOrderCell::RemFromMic);
        if (isOwner) {
            addEntry(m_clearMicAction, QStringLiteral("清除麦序"), &MacOrderCell::ClearMic);
        }
        addLinkEntry();
        // With two rows this is already the last one. There is no entry for moving up either, as
        // nobody passes microphone 1.
        if (rows != 2) {
            addEntry(m_downOneMicAction, QStringLiteral("麦序下移"), &MacOrderCell::DownOneMic);
        }
    } else {
        // From position 3 on a user can be moved up or sent straight to microphone 2. In a queue
        // of four, position 3 gets both up and down, position 4 just up.
        addEntry(m_dispatFirMicAction, QStringLiteral("调度到2号麦"), &MacOrderCell::DispatFirMic);
        addEntry(m_remFromMicAction, QStringLiteral("从麦序中移除"), &MacOrderCell::RemFromMic);
        if (isOwner) {
            addEntry(m_clearMicAction, QStringLiteral("清除麦序"), &MacOrderCell::ClearMic);
        }
        addLinkEntry();
        addEntry(m_upOneMicAction, QStringLiteral("麦序上移"), &MacOrderCell::UpOneMic);
        if (position != static_cast<quint64>(rows)) {
            addEntry(m_downOneMicAction, QStringLiteral("麦序下移"), &MacOrderCell::DownOneMic);
        }
    }
    return m_menu;
}

void MacOrderCell::PopupMenu(QMouseEvent* event)
{
    if (m_menu) {
        // popup returns at once while the menu is still open, which is why the menu is a member
        // and not a local object.
        m_menu->popup(mapToGlobal(event->pos()));
    }
}

void MacOrderCell::mousePressEvent(QMouseEvent* event)
{
    if (!manager()) {
        return;
    }
    if (event->button() == Qt::RightButton) {
        // Built anew on every right click, because rights, links and positions may have changed
        // since the last one.
        BuildMenu();
        PopupMenu(event);
    }
    QWidget::mousePressEvent(event);
}

// ---- Commands --------------------------------------------------------------

void MacOrderCell::sendCommand(int action, bool ownTarget, const QString& logText)
{
    ShowDataManager* data = manager();
    if (!data) {
        return;
    }
    const quint64 ownId = ownUserId(*data);
    // The braces zero the fields that are not set below.
    ControlMenuMicRequest_s request{};
    request.operator_id = ownId;
    // Commands without a row as target, such as clearing the queue, carry the own id instead.
    request.to_uid = ownTarget ? ownId : m_cellInfo.userId;
    request.channel_id = channelId(*data);
    request.action = static_cast<quint32>(action);
    DataIntActGlobalSignal::instance()->ControlMenuMicRequest(request);
    // The log text needs one %1, which takes the own id.
    MIC_LOG(kListSource, QStringLiteral("RecvMsg_ControlMenuMic.txt"), logText.arg(ownId));
}

void MacOrderCell::sendRowCommand(int action, quint64 MacListWidget::*rememberedUser,
                                  const QString& logText)
{
    if (!manager()) {
        return;
    }
    if (MacListWidget* owner = list()) {
        // Noted before the request goes out, so the list's slot knows the target when the answer
        // comes. The member pointer lets five commands with different pending members share these
        // steps.
        owner->*rememberedUser = m_cellInfo.userId;
    }
    sendCommand(action, false, logText);
}

void MacOrderCell::ConnFirMic()
{
    ShowDataManager* data = manager();
    if (!data) {
        return;
    }
    // Does the steps of sendRowCommand itself because it needs the manager again for its second
    // log entry.
    if (MacListWidget* owner = list()) {
        owner->m_nConnFirMicUserID = m_cellInfo.userId;
    }
    sendCommand(0, false,
                QStringLiteral("MacOrderCell::ConnFirMic():UserID：%1 发送[和1号连麦]命令."));
    MIC_LOG(kListSource, QStringLiteral("ConnectFisrtMic.txt"),
            QStringLiteral("MacOrderCell::ConnFirMic():UserID：主播%1 发送[和1号连麦]命令.")
                .arg(ownUserId(*data)));
}

void MacOrderCell::DisConnMic()
{
    sendRowCommand(1, &MacListWidget::m_nDisConnMicUserID,
                   QStringLiteral("MacOrderCell::DisConnMic():UserID：%1 发送[取消连麦]命令."));
}

void MacOrderCell::DispatFirMic()
{
    sendRowCommand(
        2, &MacListWidget::m_nDispatFirMicUserID,
        QStringLiteral("MacOrderCell::DispatFirMic():UserID：%1 发送[调度到2号麦]命令."));
}

void MacOrderCell::DownOneMic()
{
    sendRowCommand(3, &MacListWidget::m_nDownOneMicUserID,
                   QStringLiteral("MacOrderCell::DownOneMic():UserID：%1 发送[麦序下移]命令."));
}

void MacOrderCell::UpOneMic()
{
    sendRowCommand(4, &MacListWidget::m_nUpOneMicUserID,
                   QStringLiteral("MacOrderCell::UpOneMic():UserID：%1 发送[麦序上移]命令."));
}

void MacOrderCell::ClearMic()
{
    // Concerns the whole queue, so no target is noted; slot_ClearMic works without one.
    sendCommand(5, true, QStringLiteral("MacOrderCell::ClearMic():UserID：%1 发送[清除麦序]命令."));
}

void MacOrderCell::RemFromMic()
{
    if (!manager()) {
        return;
    }
    if (MacListWidget* owner = list()) {
        owner->m_nRemFromMicUserID = m_cellInfo.userId;
        // The link flag travels with the id, because slot_RemFromMic chooses its relay and light
        // steps by it.
        owner->m_bRemFromMicLinked = m_cellInfo.linked;
    }
    sendCommand(6, false,
                QStringLiteral("MacOrderCell::RemFromMic():UserID：%1 发送[从麦序移除]命令."));
}

void MacOrderCell::AddTime()
{
    // Offered on the row of microphone 1 alone, so the request needs no row target and nothing is
    // noted in the list.
    sendCommand(7, true,
                QStringLiteral("MacOrderCell::AddTime():UserID：%1 发送[增加一倍麦时]命令."));
}
