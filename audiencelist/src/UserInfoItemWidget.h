#pragma once

// One row of the audience panel's user lists (audience list, manager list,
// search popup): a line of small pictures and the user's name. The row
// relays its labels' hover requests as a request to show or hide the user's
// card and pops up the list's user menu on a right click.

#include "LumoItemListWidget.h"

#include <QColor>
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
    static QString GetAncLevIcon(int anchorLevel);

    // The anchor hover card (owned by the row; shown by the anchor-level
    // label while the pointer is over it).
    AncLevTipWidget* GetTipWidget() const { return m_tipWidget.get(); }

    // Property of every picture label holding the picture path it was given.
    static constexpr const char* kPictureProperty = "picturePath";

signals:
    void ShowUserInfoCard(qlonglong userData, bool show);

public slots:
    void HandSubWidgetSignal(bool bsend);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<Ui::UserInfoItemWidgetClass> ui;
    int m_nListType = 0;
    std::unique_ptr<AncLevTipWidget> m_tipWidget;
};
