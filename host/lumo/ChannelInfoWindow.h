#pragma once

// The information window of a channel that the lobby's more menu and the
// audience list ask the host for (GlobalSignal's Signal_ShowChanlWidget):
// the open room's name, id, online count, anchor and notice, as the room
// state holds them. Texts from the server are shown as plain text.

#include <QWidget>

#include <memory>

namespace Ui {
class ChannelInfoWindow;
}

namespace lumo {

class ChannelInfoWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ChannelInfoWindow(QWidget* parent = nullptr);
    ~ChannelInfoWindow() override;

    // Fills the window for a channel; a channel other than the open room
    // shows its id only.
    void setChannel(quint64 channelId);

private:
    std::unique_ptr<Ui::ChannelInfoWindow> ui;
};

} // namespace lumo
