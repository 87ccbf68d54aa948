// The noble pop-up above the noble icon of the panel's bar.

#include "ShowPanelWidget.h"
#include "noble/NoblePrompts.h"
#include "ui_ShowPanelWidget.h"

void ShowPanelWidget::onUpToNobleIconClicked()
{
    if (!m_pUpToNoble) {
        m_pUpToNoble = new UpToNoble(ui->topWidget); // child of the top band
        connect(m_pUpToNoble, &UpToNoble::sigUpToNobleIconBtnClicked, this,
                &ShowPanelWidget::onUpToNobleIconClicked);
    }
    if (m_pUpToNoble->isVisible()) {
        m_pUpToNoble->hide();
        // Deleted later: the click that got here may come from its own button.
        m_pUpToNoble->deleteLater();
        m_pUpToNoble = nullptr;
        return;
    }
    m_pUpToNoble->UpdateAnchorPages();
    if (m_pUpToNoble->GetAnchorCount() != 0) {
        moveUpToNobleFrame();
    }
}

void ShowPanelWidget::moveUpToNobleFrame()
{
    const QPoint global = ui->UpToNobleIcon->mapToGlobal(QPoint(0, 0));
    const QPoint inTop = ui->topWidget->mapFromGlobal(global);
    m_pUpToNoble->move(inTop.x() - 11, inTop.y() - m_pUpToNoble->height() + 24);
    m_pUpToNoble->show();
    m_pUpToNoble->raise();
}
