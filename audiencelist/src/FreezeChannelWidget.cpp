/*
 * Offers a fixed list of durations, keeps the picked one as a number of hours, and closes the
 * dialog the same way for close, cancel and OK.
 */
#include "FreezeChannelWidget.h"

#include "ui_FreezeChannelWidget.h"

#include <QComboBox>

FreezeChannelWidget::FreezeChannelWidget(QWidget* parent, Qt::WindowFlags flags)
    : DropShadowWidget(parent, flags), ui(std::make_unique<Ui::FreezeChannelWidgetClass>())
{
    ui->setupUi(this);
    // Replaces all flags given to the constructor. On Windows the translucent background below
    // needs a frameless window.
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    ui->m_closeBtn->setNorPic(QStringLiteral(":/FreezeChannelWidget/btn_close_nor"));
    ui->m_closeBtn->setEntPic(QStringLiteral(":/FreezeChannelWidget/btn_close_hot"));
    ui->m_closeBtn->setPrePic(QStringLiteral(":/FreezeChannelWidget/btn_close_push"));
    connect(ui->m_closeBtn, &QPushButton::clicked, this, &FreezeChannelWidget::CloseWidget);
    connect(ui->m_cancelBtn, &QPushButton::clicked, this, &FreezeChannelWidget::CloseWidget);
    connect(ui->m_okBtn, &QPushButton::clicked, this, &FreezeChannelWidget::OkMessage);
    // Connected before the list is filled: the first entry put into an empty box becomes current
    // and emits the change, which sets m_nHours to 12. Connected after the filling, it would leave
    // m_nHours at 0 until the user picks another entry.
    connect(ui->m_hourComBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { SelectedChanged(ui->m_hourComBox->itemText(index)); });

    const char* const hours[] = {"12", "24", "48", "72", "300", "9999"};
    int position = 0;
    for (const char* entry : hours) {
        ui->m_hourComBox->insertItem(position++, QString::fromLatin1(entry));
    }
    ui->m_hourComBox->setCurrentIndex(0);
    ui->m_reasonEdit->setMaxLength(kReasonMaxLength);
    ui->m_reasonEdit->setText(QStringLiteral("在此输入冻结房间的理由最多40个汉字"));
}

FreezeChannelWidget::~FreezeChannelWidget() = default;

void FreezeChannelWidget::SelectedChanged(const QString& text)
{
    // An empty text keeps the former choice; a text that is no number gives 0.
    if (!text.isEmpty()) {
        m_nHours = text.toInt();
    }
}

void FreezeChannelWidget::CloseWidget()
{
    close();
}

void FreezeChannelWidget::OkMessage()
{
    close();
}
