/*
 * Collects how a user is to be frozen: by account or by machine, with a reason text and two check
 * boxes. A click on a radio button is stored in m_pCheckedRadio, and applySections then shows the
 * section that belongs to it and collapses the other. The check boxes are mirrored into two flags
 * by checkChange. OK, cancel and close all just close the window.
 */
#include "FreezeUserWidget.h"

#include "WindowSetup.h"
#include "ui_FreezeUserWidget.h"

#include <QPaintEvent>

namespace {

constexpr int kReasonMaxLength = 500;
constexpr int kSectionHeight = 30;

} // namespace

FreezeUserWidget::FreezeUserWidget(QWidget* parent, Qt::WindowFlags)
    : DropShadowWidget(parent), ui(std::make_unique<Ui::FreezeUserWidgetClass>())
{
    ui->setupUi(this);
    widgetkit::detail::makeToolWindow(this, true);
    widgetkit::detail::setClosePictures(ui->m_closeBtn, QStringLiteral(":/freezeuserwidget/"));
    InitConnect();
    // The limit matches the 500 characters named in the hint text below; change both together.
    ui->m_reasonTextEdit->setMaxLength(kReasonMaxLength);
    ui->m_reasonTextEdit->setPlainText(QStringLiteral("在此输入冻结用户的理由最多500个字符"));
    // Set by hand because RadioChange runs only on clicks; applySections needs it to start with
    // the account section.
    m_pCheckedRadio = ui->m_freezeIdRadioButton;
    m_bDiskChecked = false;
    m_bMacChecked = false;
    applySections();
    setFixedSize(448, 229);
    // Its owner may give it another sheet; until then it wears the room's
    // dialog look, with a coloured title bar.
    SetStyleSheet(QStringLiteral(":/FreezeUserWidget/freezeuserwidget.qss"));
}

FreezeUserWidget::~FreezeUserWidget() = default;

void FreezeUserWidget::SetStyleSheet(QString path)
{
    widgetkit::detail::applyStyleSheetFile(this, path);
}

void FreezeUserWidget::InitConnect()
{
    // Unique connections let InitConnect run again without effect; plain ones would then run each
    // slot twice per click.
    connect(ui->m_freezeIdRadioButton, SIGNAL(clicked(bool)), this, SLOT(RadioChange()),
            Qt::UniqueConnection);
    connect(ui->m_freezePcRadioButton, SIGNAL(clicked(bool)), this, SLOT(RadioChange()),
            Qt::UniqueConnection);
    connect(ui->m_diskCheckBox, SIGNAL(clicked()), this, SLOT(checkChange()), Qt::UniqueConnection);
    connect(ui->m_macCheckBox, SIGNAL(clicked()), this, SLOT(checkChange()), Qt::UniqueConnection);
    connect(ui->m_closeBtn, SIGNAL(clicked()), this, SLOT(CloseWidget()), Qt::UniqueConnection);
    connect(ui->m_cancelBtn, SIGNAL(clicked()), this, SLOT(CloseWidget()), Qt::UniqueConnection);
    connect(ui->m_okBtn, SIGNAL(clicked()), this, SLOT(OkMessage()), Qt::UniqueConnection);
}

void FreezeUserWidget::CloseWidget()
{
    close();
}

void FreezeUserWidget::RadioChange()
{
    // Works only as a slot: in a direct call sender() is null, and applySections would then hide
    // both sections.
    m_pCheckedRadio = qobject_cast<QRadioButton*>(sender());
    applySections();
}

void FreezeUserWidget::applySections()
{
    const bool byAccount = m_pCheckedRadio == ui->m_freezeIdRadioButton;
    const bool byMachine = m_pCheckedRadio == ui->m_freezePcRadioButton;
    // With the account button chosen, m_freTimeWidget gets height 30 and m_frePcWidget height 0.
    ui->m_freTimeWidget->setFixedHeight(byAccount ? kSectionHeight : 0);
    ui->m_freTimeWidget->setVisible(byAccount);
    ui->m_frePcWidget->setFixedHeight(byMachine ? kSectionHeight : 0);
    ui->m_frePcWidget->setVisible(byMachine);
}

void FreezeUserWidget::checkChange()
{
    // Each flag follows its own box; a direct call has no sender and changes nothing.
    QObject* source = sender();
    if (source == ui->m_diskCheckBox) {
        m_bDiskChecked = ui->m_diskCheckBox->isChecked();
    } else if (source == ui->m_macCheckBox) {
        m_bMacChecked = ui->m_macCheckBox->isChecked();
    }
}

void FreezeUserWidget::OkMessage()
{
    // No request exists for a freeze: the choice is only collected.
    close();
}

void FreezeUserWidget::paintEvent(QPaintEvent* event)
{
    // The sections follow m_pCheckedRadio from RadioChange and construction;
    // this window paints no shadow band.
    QWidget::paintEvent(event);
}
