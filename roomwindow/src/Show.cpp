#include "Show.h"

#include "ActiveUserInfoWidget.h"
#include "AnchorInfoWidget.h"
#include "AnchorTeamWidget.h"
#include "ChatInfoEditWidget.h"
#include "ChatWidget.h"
#include "CloseUserWidget.h"
#include "DataIntActGlobalSignal.h"
#include "DialogPlacement.h"
#include "FreezeUserWidget.h"
#include "LumoListWidget.h"
#include "MicOrderWidget.h"
#include "PromptContentNull.h"
#include "PromptWidget.h"
#include "SceneAudienceWidget.h"
#include "ShowDataManager.h"
#include "ShowPanelWidget.h"
#include "TickOutChannelWidget.h"
#include "UserRightClickMenu.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Heights of the right column's panes when a room opens: the audience list,
// the public chat, the (closed) private chat and the input box.
constexpr int kAudiencePane = 220;
constexpr int kPublicChatPane = 300;
constexpr int kInputPane = 120;
// The least height of the private chat once it is open: its bar and a few
// lines of conversation (a line with its sender's header takes some 45
// pixels). The splitter takes it from the panes beside it.
constexpr int kPrivateChatLeast = 150;
// The columns' designed widths. The left column's cards are 270 pixels wide;
// the right column's 300 give way down to what its panes need (270) before
// the centre does. Past them the window's width goes to the centre (the play
// area, its seat columns and the gift area), as the splitter's stretch gives
// it every later change of the window's width.
constexpr int kLeftColumnWidth = 270;
constexpr int kRightColumnWidth = 300;
// Height of one row of the manager list under the audience header.
constexpr int kAdminRowHeight = 26;
constexpr int kAdminRowsShown = 5;

// The least width the splitter leaves a column: its own minimum, else what
// its contents need.
int minimumWidthOf(const QWidget* column)
{
    return qMax(column->minimumWidth(), column->minimumSizeHint().width());
}

template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

Show::Show(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    setObjectName(QStringLiteral("Show"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = named(new QSplitter(Qt::Horizontal, this), "m_leftRightSplitter");

    // The room panel first. It registers the relay handlers of the
    // audio/video commands when it has connected the media server in a room;
    // the tool bar the lobby builds after this page posts its start volumes
    // at once, and the relay keeps them for those handlers.
    m_centre = named(new QWidget(m_splitter), "m_roomCentre");
    auto* centreLayout = new QVBoxLayout(m_centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    m_panel = named(new ShowPanelWidget(m_centre), "m_showPanelWidget");
    centreLayout->addWidget(m_panel);

    m_userMenu = named(new UserRightClickMenu(this), "m_userRightClickMenu");
    buildLeftColumn();
    buildRightColumn();

    m_splitter->addWidget(m_leftColumn);
    m_splitter->addWidget(m_centre);
    m_splitter->addWidget(m_rightColumn);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setStretchFactor(2, 0);
    // The designed widths from the first layout on, before the lobby divides
    // the splitter itself: without sizes of its own a splitter starts from
    // the columns' size hints. The centre, the one column that stretches,
    // takes all the rest whatever its entry says.
    m_splitter->setSizes({kLeftColumnWidth, 1, kRightColumnWidth});
    layout->addWidget(m_splitter);

    m_prompt = std::make_unique<PromptWidget>(nullptr);
    m_prompt->setObjectName(QStringLiteral("m_roomPrompt"));
    m_prompt->hide();

    connectRoom();
    connectMenu();
    connectNotices();
}

Show::~Show() = default;

void Show::buildLeftColumn()
{
    m_leftColumn = named(new QWidget(m_splitter), "m_leftColumn");
    auto* leftLayout = new QVBoxLayout(m_leftColumn);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(2);
    m_anchorCard = named(new AnchorInfoWidget(m_leftColumn), "m_anchorInfoWidget");
    // Shown once a room names the user on its first microphone.
    m_anchorCard->hide();
    m_anchorTeam = named(new AnchorTeamWidget(m_leftColumn), "m_anchorTeamWidget");
    m_micOrder = named(new MicOrderWidget(m_leftColumn), "m_micOrderWidget");
    m_userCard = named(new ActiveUserInfoWidget(m_leftColumn), "m_activeUserInfoWidget");
    leftLayout->addWidget(m_anchorCard);
    leftLayout->addWidget(m_anchorTeam);
    leftLayout->addWidget(m_micOrder, 1);
    leftLayout->addWidget(m_userCard);
}

void Show::buildRightColumn()
{
    m_rightColumn = named(new QWidget(m_splitter), "m_rightColumn");
    auto* rightLayout = new QVBoxLayout(m_rightColumn);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_rightSplitter = named(new QSplitter(Qt::Vertical, m_rightColumn), "m_rightSplitter");
    m_rightSplitter->setChildrenCollapsible(true);

    // Pane 0: the channel header, the audience list and the manager list.
    auto* audiencePane = named(new QWidget(m_rightSplitter), "m_audiencePane");
    auto* audienceLayout = new QVBoxLayout(audiencePane);
    audienceLayout->setContentsMargins(0, 0, 0, 0);
    audienceLayout->setSpacing(0);
    m_audience = named(new SceneAudienceWidget(audiencePane), "m_sceneAudienceWidget");
    audienceLayout->addWidget(m_audience);
    m_audience->SetUserRightClickMenu(m_userMenu);

    // Panes 1 and 2: the public and the private chat views.
    m_publicChat = named(new ChatWidget(m_rightSplitter), "m_publicChatWidget");
    m_publicChat->SetChatWidgetType(true);
    m_publicChat->SetUserRightClickMenu(m_userMenu);
    m_privateChat = named(new ChatWidget(m_rightSplitter), "m_privateChatWidget");
    m_privateChat->SetChatWidgetType(false);
    m_privateChat->SetUserRightClickMenu(m_userMenu);
    m_privateChat->setMinimumHeight(kPrivateChatLeast);

    // Pane 3: the input box, with its prompt frame above it.
    m_chatInput = named(new ChatInfoEditWidget(m_rightSplitter), "m_chatInfoEditWidget");
    m_chatPrompt = named(new PromptContentNull(this), "m_chatPromptWidget");
    m_chatPrompt->hide();
    m_chatInput->SetPrompWidget(m_chatPrompt);
    m_chatInput->SetPriChatWidget(m_privateChat);
    m_chatInput->SetRightSplitterBar(m_rightSplitter);

    m_rightSplitter->addWidget(audiencePane);
    m_rightSplitter->addWidget(m_publicChat);
    m_rightSplitter->addWidget(m_privateChat);
    m_rightSplitter->addWidget(m_chatInput);
    m_rightSplitter->setSizes({kAudiencePane, kPublicChatPane, 0, kInputPane});
    m_privateChat->hide();
    rightLayout->addWidget(m_rightSplitter);
}

void Show::connectRoom()
{
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    connect(hub, &DataIntActGlobalSignal::UpDataUI_EnterChannel_signle, this, &Show::onEnterChannel);
    connect(m_audience, &SceneAudienceWidget::clickedAdminBut, this, &Show::onAdminListToggled);
    // The anchor's card shows the user on the first microphone, and nobody
    // else: it goes when that user leaves the microphone and comes back with
    // the next one's information.
    connect(hub, &DataIntActGlobalSignal::UpDataUI_GetAnchorInfo_signle, this, &Show::onAnchorInfo);
    connect(hub, &DataIntActGlobalSignal::UpDataUI_HideAnchorInfo_signle, this,
            &Show::onAnchorLeftMicrophone);
    // A channel broadcast (the data library has already checked that it is
    // addressed to this user's level) is a line of the public chat.
    connect(hub, &DataIntActGlobalSignal::UpdataUI_SetChannelBroadcast, m_publicChat,
            &ChatWidget::ShowChannelBroadcast);

    // The input box's refusals become notices in the public chat.
    connect(m_chatInput, &ChatInfoEditWidget::sigChannelLimitInput, this, [this] {
        m_publicChat->ChannelDisableWord(ShowDataManager::instance()->GetChannelLimitType());
    });
    connect(m_chatInput, &ChatInfoEditWidget::sigNoInputText, this,
            [this] { m_publicChat->NoTalkOrWord(false); });
    // A private line is written into the private view, closed or not: a
    // closed area opens, so that the line is seen when it arrives.
    connect(hub, &DataIntActGlobalSignal::UpDataUI_RecvPrivateChatMsg_signle, this,
            [this] { m_chatInput->ShowPriChatWidget(); });
}

ActiveUserInfoWidget* Show::GetCurUserInfoWidget() const
{
    return m_userCard;
}

void Show::onEnterChannel()
{
    // A new room: the panel drops what it showed of the last one; the lists
    // and cards fill themselves from the room's answers.
    m_panel->init();
    m_userMenu->SetVestUI(ShowDataManager::instance()->currentUserInfo().m_nVestLevel);
    m_announcedLevels.clear();
    m_rightSplitter->setSizes({kAudiencePane, kPublicChatPane, 0, kInputPane});
    m_privateChat->hide();
}

void Show::onAnchorInfo()
{
    m_anchorCard->setVisible(ShowDataManager::instance()->currentAnchorInfo().m_Anchor_id != 0);
}

void Show::onAnchorLeftMicrophone()
{
    m_anchorCard->ResetAnchorInfo();
    m_anchorCard->hide();
}

void Show::onAdminListToggled(int adminCount, bool visible)
{
    LumoListWidget* admins = m_audience->GetAdminListWidget();
    if (!admins) {
        return;
    }
    admins->setVisible(visible);
    admins->setFixedHeight(visible ? qBound(1, adminCount, kAdminRowsShown) * kAdminRowHeight : 0);
}

void Show::SetLeftSplittrerHeight(bool fixed, int leftWidth, int top, bool collapse)
{
    Q_UNUSED(top);
    m_fixedLeft = fixed && leftWidth > 0;
    m_fixedLeftWidth = m_fixedLeft ? leftWidth : 0;
    m_splitter->setChildrenCollapsible(collapse);
    updateLeftRightSplitter();
}

void Show::OnExitChannel()
{
    ++m_exitCount;
    m_panel->slot_ExitChannel();
    m_micOrder->slot_ExitChannel();
    onAnchorLeftMicrophone();
    m_anchorTeam->ResetAnchorTeam();
    m_userCard->ResetActiveUserInfo();
    m_audience->InitUI();
    m_publicChat->ClearHtmlContext();
    m_privateChat->Close();
    m_privateChat->ClearHtmlContext();
    m_chatInput->ClearEditBox();
    m_privateChat->hide();
    m_chatPrompt->hide();
    m_announcedLevels.clear();
}

void Show::setMaxingFlag()
{
    m_maxing = true;
}

void Show::updateLeftRightSplitter()
{
    const int handles = 2 * m_splitter->handleWidth();
    const int total = qMax(m_splitter->width() - handles, 1);
    // The centre never gets less than its panel needs: the play area has a
    // fixed width, and a narrower centre lays the seat columns beside it
    // under the play area (the video, drawn in a window of its own, then
    // covers the ranking column).
    const int sides = qMax(total - minimumWidthOf(m_centre), 0);
    const int leftLeast = minimumWidthOf(m_leftColumn);
    const int rightLeast = minimumWidthOf(m_rightColumn);
    // The column's own limits hold (its cards have a fixed width range); it
    // grows past its least width only while the right column keeps its 300.
    // Neither column takes what its contents merely hint at: the queue's and
    // the chat views' hints are far wider than their forms, and would starve
    // the centre.
    const int wanted = m_fixedLeft ? m_fixedLeftWidth : kLeftColumnWidth;
    const int left = qMin(qBound(leftLeast, wanted, m_leftColumn->maximumWidth()),
                          qMax(sides - kRightColumnWidth, qMin(leftLeast, sides - rightLeast)));
    const int right = qBound(rightLeast, kRightColumnWidth, qMax(sides - left, rightLeast));
    m_splitter->setSizes({left, qMax(total - left - right, 0), right});
}

int Show::LeftWidth() const
{
    const QList<int> sizes = m_splitter->sizes();
    return sizes.isEmpty() ? 0 : sizes.first();
}

void Show::showPrompt(const QString& text)
{
    m_prompt->SetTitle(tr("操作提示"));
    m_prompt->SetText(text);
    // Over the room's window, where the user is looking, not at the
    // screen's corner.
    DialogPlacement::openOver(m_prompt.get(), this);
}
