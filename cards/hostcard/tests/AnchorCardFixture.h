#pragma once

// The anchor card's tests: the room data of the data library (with a fake
// network object), a loopback image host, and the card laid out in a host
// widget as the room window places it.

#include "AnchorInfoWidget.h"
#include "RoomTestSupport.h"
#include "testsupport/qt/HttpTestServer.h"

#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QWidget>

// The ellipsis a shortened text ends with.
inline const QString kEllipsis = QString(QChar(0x2026));

class LumoLabelTip;
class LumoProgressBar;
class LumoPushButtonEx;

struct AnchorSpec
{
    qint64 id = 0;
    QString name;
    int level = 0;
    qint64 growValue = 0;
    qint64 nextLevelNeed = 0;
    int unionId = 0;
    QByteArray headPicture; // the head picture id
    qint64 publicNumber = 0;
};

class AnchorCardFixture : public roomtest::RoomFixture
{
protected:
    AnchorCardFixture();
    ~AnchorCardFixture() override;

    // Writes the room's anchor record as the data library's handlers do.
    void setAnchor(const AnchorSpec& spec);
    // Announces a changed anchor from a worker thread, as the data library
    // does, and lets the card handle it.
    void announceAnchor();

    // A PNG picture of the given size.
    static QByteArray pngOf(const QSize& size);
    // A picture file served by the image host under path; its size tells it apart.
    void serveHeadPicture(const QByteArray& path, const QSize& size);
    int getsOf(const QByteArray& path) const;

    QLabel* label(const char* name) const;
    LumoLabelTip* tipLabel(const char* name) const;
    LumoProgressBar* progressBar() const;
    LumoPushButtonEx* button(const char* name) const;
    QSize headPictureSize() const;
    // Lets the layout settle and paints the card.
    void paintCard();
    void setCardWidth(int width);

    testsupport::HttpTestServer m_imageHost;
    QWidget m_host;
    AnchorInfoWidget* m_card = nullptr; // child of m_host
};
