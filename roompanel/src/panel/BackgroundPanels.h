#pragma once

// The three columns of the panel's top band, each painted over one of the
// room's activity pictures (VIDEOBACKGROUND, sent by the room hub) or over
// its own default picture while the room has no activity.

#include "DataHubRecords.h"

#include <QString>
#include <QWidget>

// One column of the band. The three columns differ only in which of the
// activity's pictures they show, their default picture and where they draw
// it; the side columns draw only while wider than their narrow form.
class ActivityColumnWidget : public QWidget
{
    Q_OBJECT

public:
    enum class Placement { Centre, TopLeft, TopRight };

    bool isWide() const { return m_bWide; }
    QString pictureName() const { return m_strPicName; }

public slots:
    void UpdateBackPic(VIDEOBACKGROUND background);

protected:
    ActivityColumnWidget(QString VIDEOBACKGROUND::*name, QString VIDEOBACKGROUND::*file,
                         QString defaultPicture, Placement placement, bool onlyWhenWide,
                         QWidget* parent);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString VIDEOBACKGROUND::*m_name;
    QString VIDEOBACKGROUND::*m_file;
    QString m_defaultPicture;
    Placement m_placement;
    bool m_onlyWhenWide;
    QString m_strPicName;
    QString m_strPicFile;
    QString m_strPic3File;
    bool m_bWide = false;
};

// Middle column (play window): picture 3, centred horizontally.
class VideoWidget : public ActivityColumnWidget
{
    Q_OBJECT

public:
    explicit VideoWidget(QWidget* parent = nullptr);
};

// Left column (VIP seats): picture 1 at the top-left corner.
class UserInforNobleWidget : public ActivityColumnWidget
{
    Q_OBJECT

public:
    explicit UserInforNobleWidget(QWidget* parent = nullptr);
};

// Right column (ranking): picture 2 at the top-right corner.
class UserContributeWidget : public ActivityColumnWidget
{
    Q_OBJECT

public:
    explicit UserContributeWidget(QWidget* parent = nullptr);
};

namespace roompanel {
namespace detail {

// The picture a column draws: its default while the activity has no name
// for it or its third picture cannot be loaded, else its own file (a null
// pixmap when that cannot be loaded).
QPixmap columnPicture(const QString& name, const QString& ownFile, const QString& thirdFile,
                      const QString& defaultPicture);

} // namespace detail
} // namespace roompanel
