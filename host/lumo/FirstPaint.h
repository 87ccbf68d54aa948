#pragma once

// Runs work once a window has been painted for the first time: on the turn
// of the event loop after that paint, when its picture has gone to the
// window system. What a window does not need to show itself can so wait
// until it is seen. A window that the window system never exposes gets the
// work after a time limit instead.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

namespace lumo {

class FirstPaint : public QObject
{
    Q_OBJECT

public:
    // Watches `window` (which must outlive this object or be destroyed with
    // it); `work` runs once, on this object's thread.
    FirstPaint(QWidget* window, std::function<void()> work, std::chrono::milliseconds latest);
    ~FirstPaint() override;

    bool hasRun() const { return m_ran; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run();

    QPointer<QWidget> m_window;
    std::function<void()> m_work;
    QTimer m_latest;
    bool m_painted = false;
    bool m_ran = false;
};

} // namespace lumo
