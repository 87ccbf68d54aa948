// The channel menu of the audience panel: the channel's information window,
// the broadcast editor, the room's typing limit, the channel management page
// and the freeze dialog. Entries follow the rights that the server grants
// to the own manage level; they are re-read at every paint of the panel.

#include "BroadcastEidtWidget.h"
#include "DialogPlacement.h"
#include "DataIntActGlobalSignal.h"
#include "FreezeChannelWidget.h"
#include "GlobalSignal.h"
#include "SceneAudienceWidget.h"
#include "ShowDataManager.h"
#include "WebApiSettings.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

namespace {

const QString kMenuSheet =
    QStringLiteral("border-radius:5px;border:1px solid rgba(172, 168, 169, 255);");
const QString kCheckedPicture = QStringLiteral(":/SceneAudienceWidget/image/checked.png");
constexpr int kMenuWidth = 182;
constexpr int kMenuEntryHeight = 28;
constexpr int kRightSendBroadcast = 30016;
constexpr int kRightSetTyping = 30017;
constexpr int kRightFreezeChannel = 30019;
// Manage levels above this one may open the channel management page.
constexpr int kManagementPageLevel = 3;

// The numbers leave through SetChannelWriteLimit and are the case labels in ChangeWordActionIcon,
// so renumbering a value changes what is sent for the room, not just a local name.
enum WriteLimit : int
{
    kEveryoneMayType = 0,
    kNobodyMayType = 1,
    kVisitorsMayNotType = 2
};

// Adding an action to a menu does not hand it over, so the parent given here is what deletes it.
// The id becomes the object name, by which style sheets and findChild can reach the action.
QAction* makeAction(const QString& text, const QString& id, QObject* parent)
{
    auto* action = new QAction(QIcon(), text, parent); // owned by the panel
    action->setObjectName(id);
    return action;
}

} // namespace

// Builds both menus, their actions and the connections in one go. Meant to run once per panel: a
// second run would create a second set and connect Signal_ChanlInfor again, so one click would be
// forwarded twice. It must come before updateChannelMenuVisibility, which does nothing while
// m_channelMenu is null.
void SceneAudienceWidget::InitChannelMenu()
{
    ShowDataManager* data = ShowDataManager::instance();
    const int ownLevel = data ? data->currentUserInfo().m_nVestLevel : 0;
    // Without a data manager every right counts as refused. The lambda captures locals by
    // reference, so it must not outlive this method, for instance inside a connection.
    auto granted = [&](int right) {
        return data && data->HasAuthority(authority_grade_vest, ownLevel, right);
    };

    m_channelMenu = new QMenu(this);
    m_channelMenu->setObjectName(QStringLiteral("m_channelMenu"));
    m_channelMenu->setFixedSize(kMenuWidth, 170);
    m_channelMenu->setStyleSheet(kMenuSheet);

    m_chnInfoAction =
        makeAction(QStringLiteral("频道信息"), QStringLiteral("m_chnInfoAction"), this);
    m_sendBroadcastAction =
        makeAction(QStringLiteral("发送频道广播"), QStringLiteral("m_sendBroadcastAction"), this);
    m_setWordAction =
        makeAction(QStringLiteral("设置打字"), QStringLiteral("m_setWordAction"), this);
    m_chnManagerAction =
        makeAction(QStringLiteral("频道管理"), QStringLiteral("m_chnManagerAction"), this);
    m_freezeChnAction =
        makeAction(QStringLiteral("冻结频道"), QStringLiteral("m_freezeChnAction"), this);
    m_channelMenu->addAction(m_chnInfoAction);
    m_channelMenu->addAction(m_sendBroadcastAction);
    m_sendBroadcastAction->setVisible(false);
    m_sendBroadcastAction->setVisible(granted(kRightSendBroadcast));
    m_channelMenu->addAction(m_setWordAction);
    m_setWordAction->setVisible(false);
    m_setWordAction->setVisible(granted(kRightSetTyping));
    m_channelMenu->addAction(m_chnManagerAction);
    // This entry and the freeze entry start hidden whatever the level; only
    // updateChannelMenuVisibility can reveal them.
    m_chnManagerAction->setVisible(false);
    m_channelMenu->addAction(m_freezeChnAction);
    m_freezeChnAction->setVisible(false);

    m_wordMenu = new QMenu(this);
    m_wordMenu->setObjectName(QStringLiteral("m_wordMenu"));
    m_wordMenu->setFixedSize(147, 91);
    m_wordMenu->setStyleSheet(kMenuSheet);
    m_proAllWordAction =
        makeAction(QStringLiteral("容许所有人打字"), QStringLiteral("m_proAllWordAction"), this);
    m_disAllWordAction =
        makeAction(QStringLiteral("禁止所有人打字"), QStringLiteral("m_disAllWordAction"), this);
    m_disVisitorWordAction =
        makeAction(QStringLiteral("禁止游客打字"), QStringLiteral("m_disVisitorWordAction"), this);
    for (QAction* action : {m_proAllWordAction, m_disAllWordAction, m_disVisitorWordAction}) {
        action->setIcon(QIcon(kCheckedPicture));
        // A click toggles a checkable action before triggered is emitted. No action group keeps
        // the three exclusive; ChangeWordActionIcon does that by setting all three states after
        // each click.
        action->setCheckable(true);
        action->setChecked(false);
        m_wordMenu->addAction(action);
    }
    // With a submenu attached, this entry opens m_wordMenu instead of acting itself, which is why
    // its own triggered signal is not connected below.
    m_setWordAction->setMenu(m_wordMenu);
    m_setWordAction->setVisible(true);

    // Replaces the provisional height of 170. actions() also counts hidden entries, so the five
    // entries give 5 * 28 = 140 pixels whatever the rights are.
    m_channelMenu->setFixedSize(kMenuWidth, m_channelMenu->actions().size() * kMenuEntryHeight);

    connect(m_chnInfoAction, &QAction::triggered, this, &SceneAudienceWidget::ChannelInfoClick);
    connect(m_sendBroadcastAction, &QAction::triggered, this,
            &SceneAudienceWidget::SendChnBroClick);
    connect(m_chnManagerAction, &QAction::triggered, this, &SceneAudienceWidget::ChnManagerClick);
    connect(m_freezeChnAction, &QAction::triggered, this, &SceneAudienceWidget::FreezeChnClick);
    connect(m_proAllWordAction, &QAction::triggered, this, &SceneAudienceWidget::ProAllWordClick);
    connect(m_disAllWordAction, &QAction::triggered, this, &SceneAudienceWidget::DisAllWordClick);
    connect(m_disVisitorWordAction, &QAction::triggered, this,
            &SceneAudienceWidget::DisVisitorWordClick);
    // Signal to signal: the panel's request is passed on by GlobalSignal, so the panel needs no
    // knowledge of who shows the window.
    connect(this, &SceneAudienceWidget::Signal_ChanlInfor, GlobalSignal::instance(),
            &GlobalSignal::Signal_ShowChanlWidget);
}

// Applies the rights as they stand at the moment of the call. Checking m_channelMenu is enough to
// cover the actions too, because InitChannelMenu creates them all together.
void SceneAudienceWidget::updateChannelMenuVisibility()
{
    ShowDataManager* data = ShowDataManager::instance();
    if (!data || !m_channelMenu) {
        return;
    }
    const int ownLevel = data->currentUserInfo().m_nVestLevel;
    m_sendBroadcastAction->setVisible(
        data->HasAuthority(authority_grade_vest, ownLevel, kRightSendBroadcast));
    m_setWordAction->setVisible(
        data->HasAuthority(authority_grade_vest, ownLevel, kRightSetTyping));
    // Decided by the level number alone, not by a granted right: level 3 hides the entry, level 4
    // shows it.
    m_chnManagerAction->setVisible(ownLevel > kManagementPageLevel);
    m_freezeChnAction->setVisible(
        data->HasAuthority(authority_grade_vest, ownLevel, kRightFreezeChannel));
}

void SceneAudienceWidget::ChannelInfoClick()
{
    ShowDataManager* data = ShowDataManager::instance();
    // Channel id 0 goes out when there is no data manager.
    emit Signal_ChanlInfor(data ? data->currentChannelId() : 0, false);
}

void SceneAudienceWidget::SendChnBroClick()
{
    // Nothing happens when the editor has not been created or is already open, so a repeated click
    // does not place it again. The member keeps ownership; openOver only gets the raw pointer.
    if (m_broadcastWidget && !m_broadcastWidget->isVisible()) {
        DialogPlacement::openOver(m_broadcastWidget.get(), this);
    }
}

void SceneAudienceWidget::FreezeChnClick()
{
    if (m_freezeWidget && !m_freezeWidget->isVisible()) {
        DialogPlacement::openOver(m_freezeWidget.get(), this);
    }
}

void SceneAudienceWidget::ChnManagerClick()
{
    ShowDataManager* data = ShowDataManager::instance();
    if (!data) {
        return;
    }
    // The page opens in the system's browser, which cannot carry the token
    // in a body: it opens once its single-use ticket has come.
    if (!m_managePageTicketConnected) {
        // Remembers that the connection exists, so that further clicks do not pile up more of
        // them.
        m_managePageTicketConnected = true;
        connect(DataIntActGlobalSignal::instance(), &DataIntActGlobalSignal::UpdatePageTicket_signle,
                this, &SceneAudienceWidget::openManagePage);
    }
    // Set before the request, so that a ticket delivered during the call itself is still accepted
    // by openManagePage.
    m_managePageAsked = true;
    data->RequestPageTicket();
}

void SceneAudienceWidget::openManagePage(const QString& ticket)
{
    ShowDataManager* data = ShowDataManager::instance();
    if (!m_managePageAsked || !data) {
        return; // asked for by another window
    }
    // Cleared before the address is built, so one ticket uses up the request. After two quick
    // clicks the first ticket opens the page and the second is ignored, as the flag is a yes or no
    // and not a count.
    m_managePageAsked = false;
    // The service's own web host over HTTPS: the ticket and the login fields
    // are added only to such an address.
    QString address = QStringLiteral("https://%1/live/Channel/channelinfo?UserId=%2")
                          .arg(WebApiSettings::current().webApiHost)
                          .arg(data->currentUserId());
    // When this returns false no browser opens, and since the request is already used up, another
    // click is needed to try again.
    if (data->SetTicketData(address, ticket)) {
        QDesktopServices::openUrl(QUrl(address));
    }
}

// Derives the pictures purely from the checked states, so it has to run after those are set. An
// empty QIcon takes the old picture away.
void SceneAudienceWidget::setWordActionIcon()
{
    for (QAction* action : {m_proAllWordAction, m_disAllWordAction, m_disVisitorWordAction}) {
        action->setIcon(action->isChecked() ? QIcon(kCheckedPicture) : QIcon());
    }
}

// The mark moves at once, without waiting for any answer, and it moves even when there is no hub
// to pass the limit to.
void SceneAudienceWidget::chooseWriteLimit(int limitType)
{
    ChangeWordActionIcon(limitType);
    if (DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance()) {
        hub->SetChannelWriteLimit(limitType);
    }
}

void SceneAudienceWidget::ProAllWordClick()
{
    chooseWriteLimit(kEveryoneMayType);
}

void SceneAudienceWidget::DisAllWordClick()
{
    chooseWriteLimit(kNobodyMayType);
}

void SceneAudienceWidget::DisVisitorWordClick()
{
    chooseWriteLimit(kVisitorsMayNotType);
}

// Moves the mark to the entry for the given limit. With 2, m_disVisitorWordAction becomes checked
// and the other two unchecked, then the pictures follow. A value such as 5 returns early and
// leaves the previous mark standing.
void SceneAudienceWidget::ChangeWordActionIcon(qlonglong limitType)
{
    QAction* chosen = nullptr;
    switch (limitType) {
    case kEveryoneMayType:
        chosen = m_proAllWordAction;
        break;
    case kNobodyMayType:
        chosen = m_disAllWordAction;
        break;
    case kVisitorsMayNotType:
        chosen = m_disVisitorWordAction;
        break;
    default:
        return; // not a limit the room knows
    }
    for (QAction* action : {m_proAllWordAction, m_disAllWordAction, m_disVisitorWordAction}) {
        // setChecked emits toggled but not triggered, so setting the marks here does not run the
        // click handlers and send the limit again.
        action->setChecked(action == chosen);
    }
    setWordActionIcon();
}
