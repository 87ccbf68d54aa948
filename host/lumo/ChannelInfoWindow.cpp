#include "ChannelInfoWindow.h"

#include "ShowDataManager.h"
#include "ui_ChannelInfoWindow.h"

#include <QDialogButtonBox>

namespace lumo {

ChannelInfoWindow::ChannelInfoWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool), ui(std::make_unique<Ui::ChannelInfoWindow>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("m_channelInfoWindow"));
    connect(ui->m_buttons, &QDialogButtonBox::rejected, this, &QWidget::hide);
}

ChannelInfoWindow::~ChannelInfoWindow() = default;

void ChannelInfoWindow::setChannel(quint64 channelId)
{
    ShowDataManager* data = ShowDataManager::instance();
    const CHANNEL_INFO channel = data->currentChannelInfo();
    ui->m_idLabel->setText(QString::number(channelId));
    if (channel.m_nChannelID != channelId || channelId == 0) {
        for (QLabel* label : {ui->m_nameLabel, ui->m_onlineLabel, ui->m_anchorLabel,
                              ui->m_noticeLabel}) {
            label->clear();
        }
        return;
    }
    ui->m_nameLabel->setText(channel.m_strChannelName);
    ui->m_onlineLabel->setText(QString::number(data->onlineUserCount()));
    ui->m_anchorLabel->setText(data->currentAnchorInfo().m_strAnchorText);
    ui->m_noticeLabel->setText(data->m_strChannelNotice);
}

} // namespace lumo
