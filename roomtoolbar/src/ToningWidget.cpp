/*
 * Sets up the audio settings pop-up and records what the user picks in it. The constructor wires
 * the radio buttons, check boxes and capture boxes to slots that use sender() to tell who called
 * and then copy the new state into members. A captured press counts only while its own talk mode
 * is the current one, and a captured key gets its shown name from keyDisplayName(). The microphone
 * test button brings up a wizard handed in from outside, and a chosen device goes to the relay
 * before the signal goes out.
 */
#include "ToningWidget.h"

#include "AvBridge.h"
#include "LocalText.h"
#include "ShowDataManager.h"
#include "ToningKeyNames.h"
#include "TryMicWgt.h"
#include "ui_ToningWidget.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

ToningWidget::ToningWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), ui(std::make_unique<Ui::ToningWidgetClass>())
{
    ui->setupUi(this);
    // Nothing fills the device list, so its row stays hidden.
    ui->label->hide();
    ui->comboBox->hide();
    // This replaces the flags given to the constructor, so the pop-up is a frameless dialog
    // whatever the caller passed. On Windows the translucent background below depends on the
    // frameless flag.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    connect(ui->m_micTextBtn, &QPushButton::clicked, this, &ToningWidget::TestMicClick);
    connect(ui->comboBox, &QComboBox::textActivated, this, &ToningWidget::slot_currentIndexChanged);
    m_pTryMicWgt = nullptr;

    // The casts give the braced list one element type, which the loop needs.
    for (QAbstractButton* radio : {static_cast<QAbstractButton*>(ui->m_keyTalkRioBtn),
                                   static_cast<QAbstractButton*>(ui->m_mouseTalkRioBtn),
                                   static_cast<QAbstractButton*>(ui->m_freeTalkRioBtn)}) {
        connect(radio, &QAbstractButton::clicked, this, &ToningWidget::RadioChange);
    }
    connect(ui->m_mouselineEdit, &LumoLineEditEx::LineEditMousePressEvent, this,
            &ToningWidget::mousePressEvent);
    connect(ui->m_keylineEdit, &LumoLineEditEx::LineEditKeyPressEvent, this,
            &ToningWidget::keyPressEvent);
    for (QAbstractButton* box : {static_cast<QAbstractButton*>(ui->m_ecCallChkBox),
                                 static_cast<QAbstractButton*>(ui->m_chgSoundChkBox),
                                 static_cast<QAbstractButton*>(ui->m_noiceRedChkBox),
                                 static_cast<QAbstractButton*>(ui->m_enforceChkBox),
                                 static_cast<QAbstractButton*>(ui->m_soundMixChkBox)}) {
        connect(box, &QAbstractButton::clicked, this, &ToningWidget::checkChange);
    }

    ui->m_keylineEdit->setContextMenuPolicy(Qt::NoContextMenu);
    ui->m_mouselineEdit->setContextMenuPolicy(Qt::NoContextMenu);
    // This has to follow the connections above: click() emits clicked(), which runs RadioChange()
    // and sets m_curTalkModeBtn. setChecked() would not emit it, and both capture boxes would then
    // ignore input until the user chose a mode.
    ui->m_keyTalkRioBtn->click();

    ui->m_micTextBtn->setNorPic(QStringLiteral(":/ShowToolBarWidget/image/but_miketest_nor.png"));
    ui->m_micTextBtn->setEntPic(QStringLiteral(":/ShowToolBarWidget/image/but_miketest_hot.png"));
    ui->m_micTextBtn->setPrePic(QStringLiteral(":/ShowToolBarWidget/image/but_miketest_push.png"));

    // The pop-up's own choice, which nothing else reads: the tool bar's
    // push-to-talk key stays F2 whatever is captured here.
    m_nKey = Qt::Key_C;
    ui->m_keylineEdit->setText(QStringLiteral("C"));
    m_nMouseButton = Qt::LeftButton;
    ui->m_mouselineEdit->setText(QStringLiteral("左键"));
}

// Defined here because the unique_ptr needs the complete Ui class to delete it, and the header
// only declares that class.
ToningWidget::~ToningWidget() = default;

void ToningWidget::SetTryMicWgt(TryMicWgt* wizard)
{
    m_pTryMicWgt = wizard;
}

void ToningWidget::TestMicClick()
{
    // Null before SetTryMicWgt() and again once the wizard is destroyed, since a QPointer clears
    // itself.
    if (!m_pTryMicWgt) {
        return;
    }
    // The wizard is not reset: it shows the page it was left on.
    if (!m_pTryMicWgt->isVisible()) {
        m_pTryMicWgt->show();
    }
    // Qt counts a minimized window as visible, so the check above does not bring it back.
    if (m_pTryMicWgt->isMinimized()) {
        m_pTryMicWgt->showNormal();
    }
    if (!m_pTryMicWgt->isActiveWindow()) {
        m_pTryMicWgt->activateWindow();
    }
}

void ToningWidget::RadioChange()
{
    // A direct call has no sender, and the current mode then stays as it was.
    if (auto* button = qobject_cast<QAbstractButton*>(sender())) {
        m_curTalkModeBtn = button;
    }
}

void ToningWidget::checkChange()
{
    QObject* box = sender();
    if (box == ui->m_ecCallChkBox) {
        m_bEchoCancel = ui->m_ecCallChkBox->isChecked();
    } else if (box == ui->m_chgSoundChkBox) {
        m_bVoiceChange = ui->m_chgSoundChkBox->isChecked();
    } else if (box == ui->m_noiceRedChkBox) {
        m_bNoiseReduction = ui->m_noiceRedChkBox->isChecked();
    } else if (box == ui->m_enforceChkBox) {
        m_bMicBoost = ui->m_enforceChkBox->isChecked();
    } else if (box == ui->m_soundMixChkBox) {
        m_bReverb = ui->m_soundMixChkBox->isChecked();
    }
}

void ToningWidget::mousePressEvent(QMouseEvent* event)
{
    // The box must also be the sender because Qt calls this same function for presses on the
    // pop-up itself.
    if (!event || m_curTalkModeBtn != ui->m_mouseTalkRioBtn || sender() != ui->m_mouselineEdit) {
        return;
    }
    switch (event->button()) {
    case Qt::LeftButton:
        ui->m_mouselineEdit->setText(QStringLiteral("左键"));
        break;
    case Qt::RightButton:
        ui->m_mouselineEdit->setText(QStringLiteral("右键"));
        break;
    case Qt::MiddleButton:
        ui->m_mouselineEdit->setText(QStringLiteral("中键"));
        break;
    default:
        break;
    }
    m_nMouseButton = static_cast<int>(event->button());
}

void ToningWidget::keyPressEvent(QKeyEvent* event)
{
    if (!event || m_curTalkModeBtn != ui->m_keyTalkRioBtn || sender() != ui->m_keylineEdit) {
        return;
    }
    const QString name = roomtoolbar::detail::keyDisplayName(event->key(), event->nativeScanCode(),
                                                             event->modifiers());
    if (!name.isEmpty()) {
        // The name serves as the lookup text; without a translation it comes back unchanged.
        ui->m_keylineEdit->setText(
            QCoreApplication::translate("ToningWidget", name.toUtf8().constData()));
    }
    // Stored for unnamed keys too, while the box keeps its former text.
    m_nKey = event->key();
}

void ToningWidget::slot_currentIndexChanged(const QString& device)
{
    if (!ShowDataManager::isInstance()) {
        return;
    }
    AvBridge* relay = AvBridge::CreateInstance();
    if (!relay) {
        return;
    }
    // Device names cross the relay in the media engine's own encoding (the
    // local 8-bit text its device lists are read with), as the room panel
    // stores them too.
    relay->SetAudioDevice(device.toLocal8Bit().constData());
    // Emitted after the relay has been given the name, so a slot that reacts to it can count on
    // that order.
    emit signal_DeviceChange();
}

void ToningWidget::focusOutEvent(QFocusEvent*)
{
    // Losing the focus does not hide the pop-up; the tool bar does.
}

void ToningWidget::paintEvent(QPaintEvent* event)
{
    // A QWidget subclass does not draw its style sheet background by itself; PE_Widget makes the
    // style do it.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
}
