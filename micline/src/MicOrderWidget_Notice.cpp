// The channel notice page of the microphone panel and its editor window.

#include "MicOrderWidget.h"
#include "DialogPlacement.h"
#include "NoticeEditWidget.h"
#include "PlainText.h"
#include "qnoticeedwebview.h"
#include "ui_MicOrderWidget.h"

#include <QWebFrame>
#include <QWebPage>

void MicOrderWidget::InitNoticeWebkit()
{
    connect(ui->widget->page()->mainFrame(), &QWebFrame::contentsSizeChanged, this,
            &MicOrderWidget::contentsSizeChanged);
}

QString MicOrderWidget::NoticeHtml(const QString& notice)
{
    // The notice is the server's text: every HTML special character is
    // written as an entity, quotes included.
    return QStringLiteral("<div><p style='font-size:12px; color:#00425e'>") +
           PlainText::escaped(notice) + QStringLiteral("</p></div>");
}

void MicOrderWidget::slot_UpdateChanleNotice(QString notice)
{
    WriteHtml(NoticeHtml(notice));
}

void MicOrderWidget::WriteHtml(const QString& html)
{
    ui->widget->page()->mainFrame()->setHtml(html, QUrl());
}

void MicOrderWidget::ScrollToBottom()
{
    QWebFrame* frame = ui->widget->page()->mainFrame();
    frame->setScrollBarValue(Qt::Vertical, frame->scrollBarMaximum(Qt::Vertical));
}

void MicOrderWidget::SetAutoScrollToBottom(bool autoScroll)
{
    m_bAutoScroll = autoScroll;
}

void MicOrderWidget::contentsSizeChanged(const QSize&)
{
    if (m_bAutoScroll) {
        ScrollToBottom();
    }
}

void MicOrderWidget::AddNotice(QString) {}

void MicOrderWidget::EditNoticeClick()
{
    if (!m_pNoticeEditWidget->isHidden()) {
        m_pNoticeEditWidget->hide();
        return;
    }
    // The editor keeps what was typed in it (a cancel keeps it too); it is
    // not filled with the notice shown.
    DialogPlacement::openOver(m_pNoticeEditWidget.get(), this);
}
