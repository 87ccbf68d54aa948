#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// A control for the graphical end-to-end tests of the installer and the
// uninstaller, on when KORA_TEST_CONTROL_STDIN is set: commands arrive as
// lines on standard input, answers leave as lines on standard output
// ("ok ..." or "error ..."). It acts only through what a person would use:
//   click <name>   a left click in the middle of the visible widget of that
//                  object name (a skin control, a dialog button)
//   find <name>    "ok visible=<0|1> text=<its text>", visible once its
//                  window is on the screen (mapped and exposed)
// The programs run as usual without it.
class StdinControl : public QObject
{
    Q_OBJECT

public:
    // Null unless the environment asks for the control.
    static std::unique_ptr<StdinControl> fromEnvironment();
    ~StdinControl() override;

private:
    StdinControl();
    void readCommands();
    QString run(const QString& line);

    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_buffer;
};
