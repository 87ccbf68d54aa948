#pragma once

// The card of a room user that the room's widgets ask the host for (through
// GlobalSignal): nick name, user id, public number and sign line, read from
// the room's user list. All texts are the users' own and shown as plain text.

#include <QPoint>
#include <QWidget>

#include <memory>

namespace Ui {
class UserCardWindow;
}

namespace lumo {

class UserCardWindow : public QWidget
{
    Q_OBJECT

public:
    // The card's width.
    static constexpr int kWidth = 320;

    explicit UserCardWindow(QWidget* parent = nullptr);
    ~UserCardWindow() override;

    // Fills the card for a user; false (and nothing shown) when the user is
    // not in the room.
    bool setUser(qint64 userId);
    // Opens the card with its top-left corner at `screenPos`, or as near as
    // the screen allows, in front of the window of `owner`.
    void showAt(const QPoint& screenPos, const QWidget* owner);

private:
    std::unique_ptr<Ui::UserCardWindow> ui;
};

} // namespace lumo
