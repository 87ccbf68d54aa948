#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QListWidgetItem;
class QMenu;
class QAction;
class MacListWidget;

namespace Ui {
class MacOrderCellForm;
}

// The record of one queue row.
struct MacOrderCellInfo
{
    quint64 userId = 0;
    int gender = 0;      // 1 man, anything else woman
    int manageLevel = 0; // 0 to 8
    QString rearLightIcon;
    QString nickName;
    int position = 0;         // 1-based position at creation
    bool linked = false;      // this row (not the first) is linked with microphone 1
    bool firstLinked = false; // the first row, whose link partner is queued
};

// One label of a row.
struct LabelTipInfo
{
    int type = 0; // 0 text, 1 picture
    QString picture;
    QString text;
    QColor textColor;
    bool showTip = false;
    QWidget* tipWidget = nullptr;
};

// One row of the microphone queue: state sign, position, vest, nick name and
// anchor level, left to right (inner layout items 0 to 4). A manager's right
// click offers the queue commands, each sent as one menu request to the room
// server through the hub; the answers come back to the list and the panel.
class MacOrderCell : public QWidget
{
    Q_OBJECT

public:
    // The property of a picture label that holds its picture's path.
    static constexpr const char* kPictureProperty = "micPicture";

    explicit MacOrderCell(QWidget* parent = nullptr);
    ~MacOrderCell() override;

    void InitUserInfo(MacOrderCellInfo info);
    void SetListItem(QListWidgetItem* item);
    QListWidgetItem* ListItem() const { return m_listItem; }
    void SetSelected(bool selected);
    bool IsSelected() const { return m_selected; }
    void SetOldItemBgColor(QColor color);
    void SetPosition(int position);
    bool SetLabelPic(int index, QString path);
    void ChangeFirstCellSkin(QString skinPath);
    void SetMicStateLight(int lightType);
    void SetAnchorLevel(int anchorLevel);
    void SetNickName(QString nickName);
    void SetVestLevel(int manageLevel);
    int GetManageLevel() const;

    // The widget of inner layout item `index`, or null.
    QWidget* LabelAt(int index) const;
    // Builds the menu of a right click for the current rights (also used by
    // tests); returns it (null without a data manager).
    QMenu* BuildMenu();
    QMenu* Menu() const { return m_menu; }

    static QString GetAnchorLevelPic(int anchorLevel);
    static QString GetVestPic(int manageLevel, int gender);
    static QString MicStateLightPic(int lightType);

    MacOrderCellInfo m_cellInfo;

public slots:
    void AddTime();
    void DispatFirMic();
    void RemFromMic();
    void ClearMic();
    void ConnFirMic();
    void DisConnMic();
    void UpOneMic();
    void DownOneMic();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void SetCurItemBgColor(QColor color);
    void AddLabelTip(LabelTipInfo info);
    void AddVestLabel();
    void DeleteMenuActions();
    void PopupMenu(QMouseEvent* event);
    // The list that holds the row: its item's list, else the process-wide one.
    MacListWidget* list() const;
    // Sends one queue-menu command with this row's user (or the own user) as
    // target and writes its log line.
    void sendCommand(int action, bool ownTarget, const QString& logText);
    // Remembers this row's user in the list member the command's reply is
    // matched against, then sends the command with that user as target.
    void sendRowCommand(int action, quint64 MacListWidget::*rememberedUser, const QString& logText);
    QAction* addEntry(QAction*& member, const QString& text, void (MacOrderCell::*slot)());

    QMenu* m_menu = nullptr;
    QAction* m_addTimeAction = nullptr;
    QAction* m_dispatFirMicAction = nullptr;
    QAction* m_remFromMicAction = nullptr;
    QAction* m_clearMicAction = nullptr;
    QAction* m_connFirMicAction = nullptr;
    QAction* m_disConnMicAction = nullptr;
    QAction* m_upOneMicAction = nullptr;
    QAction* m_downOneMicAction = nullptr;
    QColor m_oldBgColor{255, 255, 255, 255};
    QColor m_curBgColor{221, 242, 250, 255};
    QColor m_normalBgColor{255, 255, 255, 255};
    bool m_selected = false;
    QListWidgetItem* m_listItem = nullptr;
    std::unique_ptr<Ui::MacOrderCellForm> ui;
};
