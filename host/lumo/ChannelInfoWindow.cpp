#include "ChannelInfoWindow.h"

#include "DataIntActGlobalSignal.h"
#include "ElidedText.h"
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
    // The window keeps its width; names and notices of any length are
    // broken into lines of it and shortened with "…" (whole in their tool
    // tips), never cut through the middle of a line.
    setMinimumWidth(kWidth);
    connect(ui->m_buttons, &QDialogButtonBox::rejected, this, &QWidget::hide);
    // The room's notice as the service sends it (at entry and when a manager
    // changes it), kept with the room it came for.
    connect(DataIntActGlobalSignal::instance(),
            &DataIntActGlobalSignal::UpDataUI_GetChannelNotice_signle, this,
            [this](const QString& notice) {
                m_noticeChannel = ShowDataManager::instance()->currentChannelId();
                m_notice = notice;
                if (isVisible() &&
                    ElidedText::fullText(ui->m_idLabel) == QString::number(m_noticeChannel)) {
                    ElidedText::show(ui->m_noticeLabel, m_notice, kNoticeLines);
                }
            });
}

ChannelInfoWindow::~ChannelInfoWindow() = default;

void ChannelInfoWindow::setChannel(quint64 channelId)
{
    ShowDataManager* data = ShowDataManager::instance();
    const CHANNEL_INFO channel = data->currentChannelInfo();
    ElidedText::show(ui->m_idLabel, QString::number(channelId));
    if (channel.m_nChannelID != channelId || channelId == 0) {
        for (QLabel* label : {ui->m_nameLabel, ui->m_onlineLabel, ui->m_anchorLabel,
                              ui->m_noticeLabel}) {
            ElidedText::show(label, QString());
        }
        return;
    }
    ElidedText::show(ui->m_nameLabel, channel.m_strChannelName, 2);
    ElidedText::show(ui->m_onlineLabel, QString::number(data->onlineUserCount()));
    ElidedText::show(ui->m_anchorLabel, data->currentAnchorInfo().m_strAnchorText, 2);
    ElidedText::show(ui->m_noticeLabel, m_noticeChannel == channelId ? m_notice : QString(),
                     kNoticeLines);
}

} // namespace lumo
