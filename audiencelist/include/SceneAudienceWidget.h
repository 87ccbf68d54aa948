#pragma once

// The audience panel of a live room: a header with the title, the manager
// list toggle, the "find myself" button and the search box; the manager
// list; the channel header (picture, name, online count, channel menu on a
// right click) and the audience list, VIP users first.
//
// The panel reads the room's users, managers, channel and own user from
// ShowDataManager and follows the room hub DataIntActGlobalSignal. Everything
// runs on the GUI thread; the hub's notifications arrive queued.
//
// Ids: user ids are kept as 64-bit values everywhere (row data role -1,
// SetItemDate, the search matches), so that ids above 2^31 still find their
// rows.

#include "AudienceListExport.h"
#include "DataHubTypes.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class AncLevTipWidget;
class BroadcastEidtWidget;
class FreezeChannelWidget;
class LumoLabel;
class LumoListWidget;
class QAction;
class QMenu;
class QWebView;
class SerFilterUserListWidget;
class UserInfoItemWidget;
struct SHOW_USER_INFO;

namespace Ui {
class SceneAudienceWidgetClass;
}

class AUDIENCELIST_EXPORT SceneAudienceWidget : public QWidget
{
    Q_OBJECT

public:
    // The search popup is placed under the panel's third ancestor (the
    // room window's frame) so that it can overlap the lists; a panel with
    // fewer ancestors uses its topmost one, or itself.
    explicit SceneAudienceWidget(QWidget* parent = nullptr,
                                 Qt::WindowFlags flags = Qt::WindowFlags());
    ~SceneAudienceWidget() override;

    // Back to the empty state: no rows, manager list hidden, search closed.
    void InitUI();
    void InitBtnsPic();
    void InitListInfo();
    // Creates the freeze dialog and the broadcast editor (top-level, owned
    // by the panel).
    void InitPopWidget();
    void InitChannelMenu();
    void InitSerUserListWidget();

    void InsertUserInfo(int row, UserInfoItemWidget* item);
    void InsertAdminInfo(int row, UserInfoItemWidget* item);
    void InsertSerUserInfo(int row, UserInfoItemWidget* item);
    void DeleteUserInfo(int row);
    void DeleteAdminInfo(int row);
    void DeleteSerUserInfo(int row);

    QWidget* GetHeadWidget();
    // The channel header together with the audience list.
    QWidget* GetUserListWidget();
    LumoListWidget* GetAdminListWidget();

    // Sets a user's talk state in the room's lists and rebuilds the row.
    void ModifyUserStatusLamp(qint64 userId, enum_user_talk_type state);
    // Fills the search popup with the users whose nickname initials or
    // public number contain the pattern (a zero-terminated byte string),
    // compared byte by byte: "zs" finds 张三, "ZS" does not. An empty pattern
    // finds everyone.
    void SearchUser(const char* pattern);
    // An invalid colour is ignored.
    void SetBgColor(QColor color);
    // Applies a style sheet file (UTF-8) to the head, the channel header and
    // the panel; a file that cannot be opened changes nothing.
    void SetStyleSheet(QString path);
    // The menu that rows created from now on pop up on a right click (not
    // owned; may be null).
    void SetUserRightClickMenu(QMenu* menu);
    // Kept for the caller; the panel does not use it.
    void SetPlubicWebView(QWebView* view);
    QWebView* GetPlubicWebView() const { return m_publicWebView; }

    // The users shown in the search popup, in row order.
    QList<qint64> GetSearchMatches() const { return m_matchIds; }

signals:
    void clickedAdminBut(int adminCount, bool visible);
    void Signal_ChanlInfor(uint64 channelId, bool show);

public slots:
    void ChangeOneUserInfo(qlonglong nUserId);
    void ShowAdminWidget();
    void ActiveUserPos();
    void GetSeceEnterItemData(qlonglong nData);
    void ShowUserInfoCard(qlonglong nData, bool bShow);
    void slot_UpdateOnlineUserInfo(int index);
    void NotifyUserExitChannel(qlonglong nUserId);
    void UpdateManagerInfo();

    // Search box.
    void ShowSearchWidget();
    void ClearSearchEdit();
    void EnterClick();
    void SerEdTextChange(QString str);
    void EditLoseFocus();
    void TipLabelClick();
    void GetClickItemData(int nIndex);
    // Initials of GB2312 first-level characters: the letter of a code, or 0.
    char convert(wchar_t n);
    bool In(wchar_t start, wchar_t end, wchar_t code);
    // Writes the initials of a GBK string into outEn, which the caller
    // zero-fills and makes at least as long as the input.
    void CNtoPY(const char* szCn, char* outEn);

    // Channel menu.
    void ChannelInfoClick();
    void SendChnBroClick();
    void ChnManagerClick();
    void FreezeChnClick();
    void ProAllWordClick();
    void DisAllWordClick();
    void DisVisitorWordClick();
    void ChangeWordActionIcon(qlonglong limitType);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Scrolls to a user's row (the search box is emptied and closed first).
    void ActiveUserPos(qint64 userId);
    // Shows the channel menu's entries that the own rights allow.
    void updateChannelMenuVisibility();
    void setWordActionIcon();
    void chooseWriteLimit(int limitType);
    void closeSearchBox();
    // Rows are entries that carry their user's record; a row's widget is
    // made only while the row is in view (or asked for).
    UserInfoItemWidget* makeAudienceRow(int row);
    UserInfoItemWidget* makeSearchRow(int row);
    void insertAudienceRow(int row, const SHOW_USER_INFO& user, bool vip);
    // The end of the VIP block at the top of the audience list.
    int vipBlockEnd();
    // Where a new VIP row goes in the VIP block.
    int rowForNewVip(const SHOW_USER_INFO& user);
    // Which of the room's records an update pass gives rows to.
    enum class RowPass
    {
        Filed,   // those without a row among the users the answers filed
        Unshown, // every record without a row
        Every,   // every record: the list was emptied, so none has a row
    };
    // Gives the room's records their rows (the update passes). Returns
    // whether the last page was full.
    bool placeNewRows(RowPass pass);
    // Shows what the room holds when the panel is built: its users,
    // managers, name and count.
    void showRoomAsItIs();
    // A user came into the room after its pages were shown (the room
    // server's arrival notice): the user's row is made now.
    void userCameIn(qlonglong userId);
    void logUserInfo(const QString& message, int line);

    // A user's nickname initials and public number as the search compares
    // them, kept until the nickname or number changes.
    struct SearchKey
    {
        QString nickName;
        qint64 number = 0;
        QByteArray initials;
        QByteArray numberText;
    };
    const SearchKey& searchKey(const SHOW_USER_INFO& user);
    // Empties the match list and hides the popup, as a search that found
    // nobody does.
    void showNoMatches();
    void fitSearchBox();
    void openManagePage(const QString& ticket);
    bool m_managePageAsked = false; // a page ticket is on its way
    bool m_managePageTicketConnected = false;

    std::unique_ptr<Ui::SceneAudienceWidgetClass> ui;
    bool m_bFirstShow = true;
    QString m_strSearchText;
    LumoLabel* m_tipLabel = nullptr;
    QPointer<SerFilterUserListWidget> m_serUserListWidget;
    std::unique_ptr<FreezeChannelWidget> m_freezeWidget;
    std::unique_ptr<BroadcastEidtWidget> m_broadcastWidget;
    QWebView* m_publicWebView = nullptr;

    QMenu* m_channelMenu = nullptr;
    QAction* m_chnInfoAction = nullptr;
    QAction* m_sendBroadcastAction = nullptr;
    QAction* m_setWordAction = nullptr;
    QAction* m_chnManagerAction = nullptr;
    QAction* m_freezeChnAction = nullptr;
    QMenu* m_wordMenu = nullptr;
    QAction* m_proAllWordAction = nullptr;
    QAction* m_disAllWordAction = nullptr;
    QAction* m_disVisitorWordAction = nullptr;

    QColor m_bgColor{250, 250, 250, 255};
    bool m_bSearching = false;
    QList<qint64> m_matchIds;
    QPointer<QMenu> m_userRightClickMenu;

    // One anchor hover card for all audience rows.
    std::unique_ptr<AncLevTipWidget> m_sharedTipCard;
    int m_vipRows = 0; // rows of the VIP block, as last counted
    std::vector<SHOW_USER_INFO> m_matchRecords; // the search popup's rows
    QHash<qint64, SearchKey> m_searchKeys;

    // Kept for the tests, which reach them through SceneAudienceWidgetTestAccess.
    friend struct SceneAudienceWidgetTestAccess;
    QColor GetBgColor() const { return m_bgColor; }
    BroadcastEidtWidget* GetBroadcastWidget() const { return m_broadcastWidget.get(); }
    QMenu* GetChannelMenu() const { return m_channelMenu; }
    FreezeChannelWidget* GetFreezeWidget() const { return m_freezeWidget.get(); }
    SerFilterUserListWidget* GetSerFilterUserListWidget() const;
};
