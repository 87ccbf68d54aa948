#include "ChannelInfoWindow.h"

#include "DataIntActGlobalSignal.h"
#include "HostLook.h"
#include "ShowDataManager.h"
#include "ui_ChannelInfoWindow.h"

#include <QDialogButtonBox>

namespace lumo {

ChannelInfoWindow::ChannelInfoWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool), ui(std::make_unique<Ui::ChannelInfoWindow>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("m_channelInfoWindow"));
    HostLook::apply(this);
    connect(ui->m_buttons, &QDialogButtonBox::rejected, this, &QWidget::hide);
    // The room's notice as the service sends it (at entry and when a manager
    // changes it), kept with the room it came for.
    connect(DataIntActGlobalSignal::instance(),
            &DataIntActGlobalSignal::UpDataUI_GetChannelNotice_signle, this,
            [this](const QString& notice) {
                m_noticeChannel = ShowDataManager::instance()->currentChannelId();
                m_notice = notice;
                if (isVisible() && ui->m_idLabel->text() == QString::number(m_noticeChannel)) {
                    ui->m_noticeLabel->setText(m_notice);
                }
            });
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
    ui->m_noticeLabel->setText(m_noticeChannel == channelId ? m_notice : QString());
}

} // namespace lumo
