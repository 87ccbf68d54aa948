#pragma once

// One row of the audience panel's user lists (audience list, manager list,
// search popup): a line of small pictures and the user's name. The row
// relays its labels' hover requests as a request to show or hide the user's
// card and pops up the list's user menu on a right click.

#include "LumoItemListWidget.h"

#include <QColor>
#include <QPointer>
#include <QString>

#include <memory>

class AncLevTipWidget;
struct SHOW_USER_INFO;

namespace Ui {
class UserInfoItemWidgetClass;
}

// The description of one label of a row.
struct ItemLabelInfo
{
    int type = 0; // 0 text, 1 picture
    QString picture;
    QString text;
    QColor textColor;
    bool hasTip = false;
    QWidget* tipWidget = nullptr;
    bool sendToParent = false;
    QString toolTip;
};

class UserInfoItemWidget : public LumoItemListWidget
{
    Q_OBJECT

public:
    // The lists a row can be shown in.
    enum ListKind
    {
        AudienceList = 0,
        ManagerList = 1,
        SearchList = 2
    };

    explicit UserInfoItemWidget(QWidget* parent = nullptr,
                                Qt::WindowFlags flags = Qt::WindowFlags());
    ~UserInfoItemWidget() override;

    // Appends the labels of the record for a list kind (each call appends).
    void SetUserInfo(SHOW_USER_INFO info, int listType);
    // Stores the kind and sets the contents margins that go with it.
    void SetListType(int listType);
    int GetListType() const { return m_nListType; }
    // The index-th label (0: the first added), or null.
    QWidget* GetLabel(int index);
    void AddLabel(ItemLabelInfo info);

    // Picture choosers: a resource path, empty when nothing is shown.
    static QString GetTalkStateIcon(int talkState);
    static QString GetPlatformIcon(int platform);
    static QString GetVipIcon(int vipLevel);
    static QString GetVestIcon(int manageLevel, int gender);
    static QString GetClassIcon(int classValue);
    static QString GetNobleIcon(int nobleLevel);
    // The noble title a badge stands for: its one-character picture (男 for
    // 男爵) is otherwise easily read as the user's gender.
    static QString GetNobleTitle(int nobleLevel);
    static QString GetAncLevIcon(int anchorLevel);

    // The anchor hover card, shown by the anchor-level label while the
    // pointer is over it. A list of many rows shares one card among them
    // (SetSharedTipWidget, before SetUserInfo; not owned); a row without one
    // makes its own when it needs it. The card gets the row's user id when
    // the pointer comes over the label.
    AncLevTipWidget* GetTipWidget() const;
    void SetSharedTipWidget(AncLevTipWidget* card);

    // Property of every picture label holding the picture path it was given.
    static constexpr const char* kPictureProperty = "picturePath";

signals:
    void ShowUserInfoCard(qlonglong userData, bool show);

public slots:
    void HandSubWidgetSignal(bool bsend);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AncLevTipWidget* tipCard();

    std::unique_ptr<Ui::UserInfoItemWidgetClass> ui;
    int m_nListType = 0;
    std::unique_ptr<AncLevTipWidget> m_tipWidget; // the row's own card
    QPointer<AncLevTipWidget> m_sharedTipWidget;
    QWidget* m_anchorLabel = nullptr;
    qint64 m_nTipUserId = 0;
};
