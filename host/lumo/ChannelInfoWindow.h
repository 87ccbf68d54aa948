#pragma once

// The information window of a channel that the lobby's more menu and the
// audience list ask the host for (GlobalSignal's Signal_ShowChanlWidget):
// the open room's name, id, online count and anchor, as the room state holds
// them, and the room's notice as the service last sent it. The session makes
// the window when it starts, so that it hears the notice sent at entry.
// Texts from the server are shown as plain text.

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
    // The window's width, and the lines a notice may take.
    static constexpr int kWidth = 340;
    static constexpr int kNoticeLines = 6;

    explicit ChannelInfoWindow(QWidget* parent = nullptr);
    ~ChannelInfoWindow() override;

    // Fills the window for a channel; a channel other than the open room
    // shows its id only.
    void setChannel(quint64 channelId);

private:
    std::unique_ptr<Ui::ChannelInfoWindow> ui;
    // The last notice the service sent and the room it was for.
    quint64 m_noticeChannel = 0;
    QString m_notice;
};

} // namespace lumo
