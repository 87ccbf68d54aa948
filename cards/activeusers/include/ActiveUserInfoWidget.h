#pragma once

#include "ActiveUsersExport.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class ActiveUserInfoWidgetClass;
}

// The room window's card of the signed-in user: head picture, name and sign
// line. A name or sign line wider than its label is shortened at the right
// when the card paints, and grows back when the card is widened. The level
// picture and level bar exist but stay hidden.
//
// The head picture follows the user's profile picture (QUserManger): it is
// refreshed when the host side reports a changed picture (GlobalSignal's
// Signal_UpdateHeadPixmapForShow) and when the own room record arrives after
// entering a room (SendMsg_CurUserheaderpic_signle). GUI thread only.
class ACTIVEUSERS_EXPORT ActiveUserInfoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ActiveUserInfoWidget(QWidget* parent = nullptr,
                                  Qt::WindowFlags flags = Qt::WindowFlags());
    ~ActiveUserInfoWidget() override;

    void SetActUserName(QString name);
    void SetActUserSign(QString sign);
    // Pictures and values of the hidden level controls; nothing is shown.
    void SetActLevPic(QString path);
    void SetActProPos(int value);
    // An invalid colour is ignored; the card shows the colour at its next paint.
    void SetBgColor(QColor color);
    // A style sheet file (GBK text); a file that cannot be opened changes nothing.
    void SetStyleSheet(QString path);
    // Empties both lines; the head picture stays.
    void ResetActiveUserInfo();

public slots:
    void SetActUserPic();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Ui::ActiveUserInfoWidgetClass> ui;
    QColor m_bgColor;
    int m_nameLastWidth = 0;
    int m_nameCurWidth = 0;
    int m_signLastWidth = 0;
    int m_signCurWidth = 0;
    QString m_userName;
    QString m_userSign;
};
