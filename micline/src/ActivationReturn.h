#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Gives the activation back to the window of `owner` when `tool`, a window
// of its own that the owner opened, hides and leaves the program without an
// active window.
// Nothing else would: without a window manager no other window is chosen,
// the program is left without an active window, and that deactivation,
// arriving a moment later, closes whatever pop-up menu was opened meanwhile.
// The object is a child of the tool window and watches it.
class ActivationReturn : public QObject
{
    Q_OBJECT

public:
    ActivationReturn(QWidget* tool, QWidget* owner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_owner;
};
