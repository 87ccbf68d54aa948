#pragma once

#include <QWidget>

#include <memory>

class LumoPushButtonEx;

namespace Ui {
class AdjustVolWidgetClass;
}

// The vertical volume pop-up of the tool bar's speaker button (play volume,
// 0 to 100) or microphone button (host volume, 0 to 65535). Every change of
// its slider is posted at once to the relay; its small button at the foot
// mirrors the tool bar's button. Nothing is saved: every run starts from the
// fixed start volumes.
class AdjustVolWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AdjustVolWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~AdjustVolWidget() override;

    // true: microphone (range 0 to 65535, start 21000); false: speaker
    // (range 0 to 100, start 30). The start value is posted at once.
    void SetVolType(bool mic);
    // Posts volume 0 (mute) or the slider's position again; the slider keeps
    // its position either way.
    void SetMute(bool mute);
    void SetSliderEnabled(bool enabled);
    void SetVolume(int volume);
    LumoPushButtonEx* GetButton() const;
    void SetBtnNorPic(const QString& picture);
    void SetBtnEntPic(const QString& picture);
    void SetBtnPrePic(const QString& picture);
    // Makes the GBK style-sheet file the pop-up's style sheet; a file that
    // cannot be opened changes nothing.
    void LoadStyleSheet(const QString& path);

    bool IsMicKind() const { return m_bMic; }
    int Volume() const;
    bool IsSliderEnabled() const;

public slots:
    void slot_sliderMoved(int value);
    void slot_sliderPressed();
    void slot_actionTriggered(int value);
    void slot_valueChanged(int value);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void postVolume(int value);

    std::unique_ptr<Ui::AdjustVolWidgetClass> ui;
    bool m_bMic = false;
};
