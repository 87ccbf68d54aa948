#pragma once

#include "DropShadowWidget.h"
#include "WidgetKitExport.h"

#include <QString>

#include <memory>

class QMovie;

namespace Ui {
class EnterRoomWaitWidget;
}

// The waiting window the lobby shows while a room is being entered: a title
// and a playing animation. The animation plays from construction for as long
// as the window exists; closing only hides the window.
class WIDGETKIT_EXPORT EnterRoomWaitWidget : public DropShadowWidget
{
    Q_OBJECT

public:
    explicit EnterRoomWaitWidget(QWidget* parent = nullptr);
    ~EnterRoomWaitWidget() override;

    // The title ("操作提示" until changed).
    void Settitle(QString title);

private:
    std::unique_ptr<Ui::EnterRoomWaitWidget> ui;
    QMovie* m_pMovie = nullptr; // child of this window

    // Kept for the tests, which reach them through EnterRoomWaitWidgetTestAccess.
    friend struct EnterRoomWaitWidgetTestAccess;
    QMovie* WaitMovie() const { return m_pMovie; }
};
