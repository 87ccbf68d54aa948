#pragma once

// The three columns of the panel's top band, each painted over one of the
// room's activity pictures (VIDEOBACKGROUND, sent by the room hub) or over
// its own default picture while the room has no activity.

#include "DataHubRecords.h"

#include <QString>
#include <QWidget>

class VideoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VideoWidget(QWidget* parent = nullptr);

    QString pictureName() const { return m_strPicName; }

public slots:
    void UpdateBackPic(VIDEOBACKGROUND background);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_strPicName;
    QString m_strPicFile;
    QString m_strPic3File;
};

// Left column (VIP seats): picture 1 at the top-left corner.
class UserInforNobleWidget : public QWidget
{
    Q_OBJECT

public:
    explicit UserInforNobleWidget(QWidget* parent = nullptr);

    bool isWide() const { return m_bWide; }
    QString pictureName() const { return m_strPicName; }

public slots:
    void UpdateBackPic(VIDEOBACKGROUND background);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_strPicName;
    QString m_strPicFile;
    QString m_strPic3File;
    bool m_bWide = false;
};

// Right column (ranking): picture 2 at the top-right corner.
class UserContributeWidget : public QWidget
{
    Q_OBJECT

public:
    explicit UserContributeWidget(QWidget* parent = nullptr);

    bool isWide() const { return m_bWide; }
    QString pictureName() const { return m_strPicName; }

public slots:
    void UpdateBackPic(VIDEOBACKGROUND background);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_strPicName;
    QString m_strPicFile;
    QString m_strPic3File;
    bool m_bWide = false;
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
