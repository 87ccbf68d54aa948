/*
 * Builds the popup from its form and hands out the form's list, which stays owned by the popup.
 */
#include "SerFilterUserListWidget.h"

#include "ui_SerFilterUserListWidget.h"

SerFilterUserListWidget::SerFilterUserListWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), ui(std::make_unique<Ui::SerFilterUserListWidgetClass>())
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

// Defaulted here, where the form's class is complete, as unique_ptr needs.
SerFilterUserListWidget::~SerFilterUserListWidget() = default;

LumoLazyListWidget* SerFilterUserListWidget::GetSerUserListWidget() const
{
    return ui->m_serUserListWidget;
}
