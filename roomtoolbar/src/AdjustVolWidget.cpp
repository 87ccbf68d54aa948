/*
 * Turns slider movement into volume orders for the relay. User input and setValue() calls both
 * arrive as slider signals and end in postVolume(), where m_bMic picks the host or the play
 * volume. SetMute() calls postVolume() directly and leaves the slider alone. The pop-up shows
 * itself on enter and hides itself on leave.
 */
#include "AdjustVolWidget.h"

#include "AvBridge.h"
#include "LocalText.h"
#include "LumoPushButtonEx.h"
#include "StyleSheetFile.h"
#include "ui_AdjustVolWidget.h"

#include <QPainter>
#include <QStyleOption>

namespace {

constexpr int kSpeakerMaximum = 100;
constexpr int kSpeakerStart = 30;
// The host volume ends in the system mixer, whose range is 0 to 65535.
constexpr int kMicMaximum = 65535;
// 21000 of 65535 is about 32 percent, close to the speaker's 30 of 100.
constexpr int kMicStart = 21000;

} // namespace

AdjustVolWidget::AdjustVolWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), ui(std::make_unique<Ui::AdjustVolWidgetClass>())
{
    ui->setupUi(this);
    // As a dialog the pop-up is a window of its own although it has a parent, so it can lie
    // outside the tool bar.
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    setAttribute(Qt::WA_TranslucentBackground);
    ui->m_verticalSlider->setMaximum(kSpeakerMaximum);
    ui->m_verticalSlider->setMinimum(0);
    LoadStyleSheet(QStringLiteral(":/Qss/showtoolbarqss"));
    m_bMic = false;

    // Connected after the range is set, so nothing is posted during construction. A drag arrives
    // through sliderMoved, while setValue() and key steps arrive through valueChanged; with
    // tracking on, a drag raises both.
    connect(ui->m_verticalSlider, &QSlider::sliderMoved, this, &AdjustVolWidget::slot_sliderMoved);
    connect(ui->m_verticalSlider, &QSlider::sliderPressed, this,
            &AdjustVolWidget::slot_sliderPressed);
    connect(ui->m_verticalSlider, &QSlider::actionTriggered, this,
            &AdjustVolWidget::slot_actionTriggered);
    connect(ui->m_verticalSlider, &QSlider::valueChanged, this,
            &AdjustVolWidget::slot_valueChanged);
}

AdjustVolWidget::~AdjustVolWidget() = default;

void AdjustVolWidget::SetVolType(bool mic)
{
    // Must come before the slider is touched: setValue() emits valueChanged synchronously, and
    // postVolume() would send the start value to the wrong volume if the flag were still the old
    // one.
    m_bMic = mic;
    if (mic) {
        ui->m_verticalSlider->setRange(0, kMicMaximum);
        ui->m_verticalSlider->setValue(kMicStart);
    } else {
        ui->m_verticalSlider->setValue(kSpeakerStart);
    }
}

void AdjustVolWidget::SetMute(bool mute)
{
    // Goes past the slider, so it works while the slider is disabled. With the slider at 30,
    // muting posts 0 and unmuting posts 30.
    postVolume(mute ? 0 : ui->m_verticalSlider->value());
}

void AdjustVolWidget::SetSliderEnabled(bool enabled)
{
    ui->m_verticalSlider->setEnabled(enabled);
    ui->m_verticalSlider->update();
}

void AdjustVolWidget::SetVolume(int volume)
{
    // The slider clamps to its range, so 150 on the speaker becomes 100. The relay hears of it
    // only if the position really changes.
    ui->m_verticalSlider->setValue(volume);
}

LumoPushButtonEx* AdjustVolWidget::GetButton() const
{
    return ui->pushButton;
}

void AdjustVolWidget::SetBtnNorPic(const QString& picture)
{
    ui->pushButton->setNorPic(picture);
}

void AdjustVolWidget::SetBtnEntPic(const QString& picture)
{
    ui->pushButton->setEntPic(picture);
}

void AdjustVolWidget::SetBtnPrePic(const QString& picture)
{
    ui->pushButton->setPrePic(picture);
}

void AdjustVolWidget::LoadStyleSheet(const QString& path)
{
    StyleSheetFile::apply(this, path);
}

int AdjustVolWidget::Volume() const
{
    return ui->m_verticalSlider->value();
}

bool AdjustVolWidget::IsSliderEnabled() const
{
    return ui->m_verticalSlider->isEnabled();
}

void AdjustVolWidget::slot_sliderMoved(int value)
{
    postVolume(value);
}

void AdjustVolWidget::slot_sliderPressed() {}

void AdjustVolWidget::slot_actionTriggered(int) {}

void AdjustVolWidget::slot_valueChanged(int value)
{
    postVolume(value);
}

void AdjustVolWidget::postVolume(int value)
{
    AvBridge* relay = AvBridge::CreateInstance();
    // Without a relay the volume is dropped; the slider keeps its position and nothing is posted
    // later by itself.
    if (!relay) {
        return;
    }
    if (m_bMic) {
        relay->SetHostVol(value);
    } else {
        relay->SetPlayVol(value);
    }
}

void AdjustVolWidget::enterEvent(QEvent*)
{
    // Shown by the tool bar when the pointer enters its button; it then
    // stays until the pointer has entered and left the pop-up.
    setVisible(true);
}

void AdjustVolWidget::leaveEvent(QEvent*)
{
    setVisible(false);
}

void AdjustVolWidget::paintEvent(QPaintEvent* event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A plain QWidget subclass does not draw its style sheet's background by itself; this
    // primitive does it.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
}
