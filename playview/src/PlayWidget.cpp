#include "PlayWidget.h"

PlayWidget::PlayWidget(QWidget* parent) : QWidget(parent)
{
    setUpdatesEnabled(false);
}

PlayWidget::~PlayWidget() = default;

void PlayWidget::SetHost(bool host)
{
    m_bHost = host;
}

bool PlayWidget::IsHost() const
{
    return m_bHost;
}

void PlayWidget::SetUserId(quint64 userId)
{
    m_userId = static_cast<qint64>(userId);
}

bool PlayWidget::GetUserId(quint64& userId) const
{
    if (m_userId == -1) {
        return false;
    }
    userId = static_cast<quint64>(m_userId);
    return true;
}

void PlayWidget::SetHandle(void* handle)
{
    m_handle = handle;
}

void* PlayWidget::GetHandle() const
{
    return m_handle;
}

void PlayWidget::SetRecording(bool recording)
{
    m_bRecording = recording;
}

bool PlayWidget::IsRecording() const
{
    return m_bRecording;
}
