#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QKeyEvent;
class QMouseEvent;
class TryMicWgt;

namespace Ui {
class ToningWidgetClass;
}

// The audio settings pop-up of the room tool bar: how to talk (by a key, by
// a mouse button, or free speech), the captured key or mouse button, five
// voice options, the microphone test and the advanced settings label.
//
// Every choice lives in this object only, for as long as it exists: nothing
// is stored, nothing is sent, and nothing reads the choices. The one road
// into the audio side is a device change: the chosen name goes to the relay
// and signal_DeviceChange() tells the tool bar. The device row is hidden
// and nothing fills it.
class ToningWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ToningWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ToningWidget() override;

    // Hands over the microphone test wizard; the pop-up does not own it.
    void SetTryMicWgt(TryMicWgt* wizard);

    // What the pop-up keeps.
    QAbstractButton* CurrentTalkModeButton() const { return m_curTalkModeBtn; }
    int CapturedKey() const { return m_nKey; }
    int CapturedMouseButton() const { return m_nMouseButton; }
    bool EchoCancellation() const { return m_bEchoCancel; }
    bool VoiceChange() const { return m_bVoiceChange; }
    bool NoiseReduction() const { return m_bNoiseReduction; }
    bool MicBoost() const { return m_bMicBoost; }
    bool Reverb() const { return m_bReverb; }

signals:
    void signal_DeviceChange();

public slots:
    void TestMicClick();
    void RadioChange();
    void checkChange();
    // Connected to the capture boxes; a call that does not come from the
    // matching box (the pop-up's own presses included) does nothing.
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void slot_currentIndexChanged(const QString& device);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Ui::ToningWidgetClass> ui;
    QPointer<TryMicWgt> m_pTryMicWgt;
    QAbstractButton* m_curTalkModeBtn = nullptr;
    bool m_bEchoCancel = false;
    bool m_bVoiceChange = false;
    bool m_bNoiseReduction = false;
    bool m_bMicBoost = false;
    bool m_bReverb = false;
    int m_nKey = Qt::Key_C;
    int m_nMouseButton = Qt::LeftButton;
};
