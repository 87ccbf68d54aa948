#pragma once

#include "RoomEngineExport.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

class ActiveUserInfoWidget;
class AnchorInfoWidget;
class AnchorTeamWidget;
class ChatInfoEditWidget;
class ChatWidget;
class CloseUserWidget;
class FreezeUserWidget;
class MicOrderWidget;
class PromptContentNull;
class PromptWidget;
class QSplitter;
class SceneAudienceWidget;
class ShowPanelWidget;
class TickOutChannelWidget;
class UserRightClickMenu;

// The room window: the page of the lobby on which a room's panels live.
//
//   left column   the anchor's card, the anchor's supporter team, the
//                 microphone queue and the signed-in user's card
//   centre        the room panel (play window, seats, gift area)
//   right column  a splitter of four panes: the audience list, the public
//                 chat, the private chat (closed until a partner is chosen)
//                 and the chat input
//
// The window builds every panel once, when it is built (the room panel first:
// it registers the audio/video relay handlers that the lobby's tool bar posts
// its start volumes to), resets them for each room and destroys them with
// itself. It carries out the actions of the user menu (opening the sanction
// dialogs), and asks the lobby to go back and forget the room with
// ReturnHallAddExitChannel() when the server has put the user out of it.
//
// Layout of the class across files:
//   Show.cpp        construction, the lobby's operations, room entry and exit
//   Show_Menu.cpp   the user menu's actions and the sanction dialogs
//   Show_Notices.cpp what the room's sanctions say, in the public chat and
//                   the prompt
class ROOMENGINE_EXPORT Show : public QWidget
{
    Q_OBJECT

public:
    explicit Show(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~Show() override;

    // The signed-in user's card of the room (never null while the window lives).
    ActiveUserInfoWidget* GetCurUserInfoWidget() const;

    // Places the splitter between the left column (the cards) and the room's
    // centre: `fixed` keeps the left column at `leftWidth` pixels, otherwise
    // the column takes its designed width (its cards' 270); the centre gets
    // what the columns leave. `top` and `collapse` are kept for the room
    // panels that lay themselves out from them.
    void SetLeftSplittrerHeight(bool fixed, int leftWidth, int top, bool collapse);
    // The room was left: every panel shows no room again.
    void OnExitChannel();
    // The lobby window has been maximised.
    void setMaxingFlag();
    // Re-divides the splitter after the lobby window changed its size.
    void updateLeftRightSplitter();

    // The panels the program drives.
    ShowPanelWidget* panel() const { return m_panel; }
    MicOrderWidget* micOrder() const { return m_micOrder; }
    SceneAudienceWidget* audience() const { return m_audience; }
    AnchorInfoWidget* anchorCard() const { return m_anchorCard; }
    AnchorTeamWidget* anchorTeam() const { return m_anchorTeam; }
    UserRightClickMenu* userMenu() const { return m_userMenu; }

signals:
    // The room is gone for this user (kicked out by a manager): the lobby
    // goes back to its page and clears the room's display.
    void ReturnHallAddExitChannel();

private slots:
    // ---- Room entry and exit (Show.cpp) ----
    void onEnterChannel();
    void onAdminListToggled(int adminCount, bool visible);
    // The anchor's card follows the first microphone's user.
    void onAnchorInfo();
    void onAnchorLeftMicrophone();

    // ---- What the room's sanctions say (Show_Notices.cpp) ----
    // A user was kicked out: the kicked user is told by a prompt and leaves
    // the room; everybody else reads a line of the public chat.
    void onKickedFromChannel(bool ownUser, QString admin, QString user, int minutes,
                             QString reason);
    // A user was barred from talking or typing, or freed again: the answer
    // to the own request, and the room's notice.
    void onLimitAnswer(qlonglong userId, qlonglong type, qlonglong operation);
    void onLimitNotice(qlonglong operatorId, qlonglong userId, qlonglong type,
                       qlonglong operation);
    // The room's typing mode changed: the answer, and the room's notice.
    void onWriteLimitAnswer(qlonglong mode);
    void onWriteLimitNotice(qlonglong adminId, qlonglong mode);
    // A user's manage level changed (reported by the answer and the notice).
    void onManageLevelChanged(QString user, QString admin, int oldLevel, int newLevel);
    // A user was put on the room's black list.
    void onBlackListed(bool ownUser, QString admin, QString user, QString reason, int type);

    // ---- The user menu's actions (Show_Menu.cpp) ----
    void menuPersonInfo(qlonglong userId);
    void menuSendPrivateChat(qlonglong userId);
    void menuAddToMicOrder(qulonglong userId);
    // 加为好友, from the user menu and the microphone queue's row menu.
    void menuAddFriend(qlonglong userId);
    void menuDisTalk(qlonglong userId, qlonglong blockType, qlonglong operation);
    void menuDisWord(qlonglong userId, qlonglong blockType, qlonglong operation);
    void menuRejectWords(qlonglong userId, bool reject);
    void menuRejectVoice(qlonglong userId, bool reject);
    void menuTickOut(qlonglong userId, QString nickName);
    void menuBlackList(qulonglong userId);
    void menuFreezeUser();
    void menuSetLevel(qlonglong userId, int level);

private:
    void buildLeftColumn();
    void buildRightColumn();
    void connectRoom();
    void connectMenu();
    void connectNotices();
    void showPrompt(const QString& text);
    // A room user's name for a notice: the nickname, else the public number,
    // else the id.
    static QString roomUserName(qint64 userId);

    QSplitter* m_splitter = nullptr;
    QWidget* m_leftColumn = nullptr;
    QWidget* m_centre = nullptr;
    QWidget* m_rightColumn = nullptr;
    QSplitter* m_rightSplitter = nullptr;

    ShowPanelWidget* m_panel = nullptr;
    AnchorInfoWidget* m_anchorCard = nullptr;
    AnchorTeamWidget* m_anchorTeam = nullptr;
    MicOrderWidget* m_micOrder = nullptr;
    ActiveUserInfoWidget* m_userCard = nullptr;
    SceneAudienceWidget* m_audience = nullptr;
    ChatWidget* m_publicChat = nullptr;
    ChatWidget* m_privateChat = nullptr;
    ChatInfoEditWidget* m_chatInput = nullptr;
    PromptContentNull* m_chatPrompt = nullptr;
    UserRightClickMenu* m_userMenu = nullptr;

    // Top-level dialogs, made on first use and kept.
    std::unique_ptr<TickOutChannelWidget> m_tickOutDialog;
    std::unique_ptr<CloseUserWidget> m_blackListDialog;
    std::unique_ptr<FreezeUserWidget> m_freezeDialog;
    std::unique_ptr<PromptWidget> m_prompt;

    bool m_maxing = false;
    bool m_fixedLeft = false;
    int m_fixedLeftWidth = 0;
    int m_exitCount = 0;
    // The manage level each user's last change notice named, by user name:
    // a change reaches the manager who made it twice (the answer and the
    // room's notice), and is told once.
    QHash<QString, int> m_announcedLevels;

    // Tests (the window's own and the lobby's) reach the layout state, the
    // chat panes and the dialogs through ShowTestAccess.
    friend struct ShowTestAccess;
    bool IsMaxing() const { return m_maxing; }
    int LeftWidth() const;
    // How many times the room was left (OnExitChannel).
    int ExitCount() const { return m_exitCount; }
    ChatWidget* publicChat() const { return m_publicChat; }
    ChatWidget* privateChat() const { return m_privateChat; }
    ChatInfoEditWidget* chatInput() const { return m_chatInput; }
    QSplitter* rightSplitter() const { return m_rightSplitter; }
    // The sanction dialogs once the menu has opened them (null before).
    TickOutChannelWidget* tickOutDialog() const { return m_tickOutDialog.get(); }
    CloseUserWidget* blackListDialog() const { return m_blackListDialog.get(); }
    FreezeUserWidget* freezeDialog() const { return m_freezeDialog.get(); }
    PromptWidget* prompt() const { return m_prompt.get(); }
};
