/*
 * Lets a test drive the running program through its standard streams. The socket notifier wakes
 * readCommands from the event loop, which collects bytes in m_buffer, cuts them into lines and
 * prints one answer for each line that run handles. Widgets are looked up by object name anew for
 * each command, so nothing is held between commands except an unfinished line.
 */
#include "StdinControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {

// The widget of that object name, a visible one first.
QWidget* findWidget(const QString& name)
{
    // Remembers the first hidden match, so that run can tell a widget that is hidden from one that
    // does not exist.
    QWidget* hidden = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // findChildren leaves out the top-level widget itself, so it is checked separately.
        QList<QWidget*> candidates = top->findChildren<QWidget*>(name);
        if (top->objectName() == name) {
            candidates.prepend(top);
        }
        for (QWidget* widget : candidates) {
            if (widget->isVisible()) {
                return widget;
            }
            hidden = hidden ? hidden : widget;
        }
    }
    return hidden;
}

QString textOf(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return edit->text();
    }
    return widget->property("text").toString();
}

void click(QWidget* widget)
{
    // The events go straight to this widget, whatever lies over it on the screen. A 200 by 40
    // button is clicked at (100, 20).
    const QPoint local(widget->width() / 2, widget->height() / 2);
    const QPoint global = widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

} // namespace

std::unique_ptr<StdinControl> StdinControl::fromEnvironment()
{
    // True for an unset variable and for one set to nothing: both leave the control off.
    if (qEnvironmentVariableIsEmpty("KORA_TEST_CONTROL_STDIN")) {
        return nullptr;
    }
    return std::unique_ptr<StdinControl>(new StdinControl());
}

// The application object must exist first, since the notifier needs the thread's event dispatcher.
// The line printed here tells the test that commands are now read.
StdinControl::StdinControl()
    : m_notifier(std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read))
{
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &StdinControl::readCommands);
    std::printf("ok control\n");
    std::fflush(stdout);
}

// Defined here, where QSocketNotifier is a complete type, as the unique_ptr needs for deleting it.
StdinControl::~StdinControl() = default;

void StdinControl::readCommands()
{
    char chunk[1024];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got <= 0) {
        // At the end of input the descriptor stays readable, so an enabled notifier would fire
        // without pause.
        m_notifier->setEnabled(false); // the test closed its end
        return;
    }
    m_buffer.append(chunk, static_cast<int>(got));
    int end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_buffer.left(end)).trimmed();
        // The line leaves the buffer before it runs: a click may open a dialog with its own event
        // loop, which can enter this method again. Bytes after the last line break wait for the
        // next read.
        m_buffer.remove(0, end + 1);
        const QByteArray answer = run(line).toUtf8();
        std::printf("%s\n", answer.constData());
        std::fflush(stdout);
    }
}

QString StdinControl::run(const QString& line)
{
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    // Takes the rest of the line, so an object name may contain spaces.
    const QString name = line.section(QLatin1Char(' '), 1);
    QWidget* widget = findWidget(name);
    if (!widget) {
        return QStringLiteral("error no widget ") + name;
    }
    if (command == QLatin1String("click")) {
        if (!widget->isVisible() || !widget->isEnabled()) {
            return QStringLiteral("error not clickable ") + name;
        }
        click(widget);
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("find")) {
        // Shown as a person sees it: its window is mapped and drawn.
        const QWindow* window = widget->window()->windowHandle();
        // isVisible is already true before the window system shows the window, and windowHandle is
        // null until a native window exists.
        const bool seen = widget->isVisible() && window && window->isExposed();
        return QStringLiteral("ok visible=%1 text=%2")
            .arg(seen ? 1 : 0)
            .arg(textOf(widget).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
    return QStringLiteral("error unknown command ") + command;
}
