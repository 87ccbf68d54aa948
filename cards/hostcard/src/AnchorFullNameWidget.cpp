/*
 * A frameless, translucent window that shows one text and fits its size to it. The label is the
 * text's sole storage: SetFullName writes it and resizes the window at once, and FullName reads it
 * back. Entering the pop-up shows it and leaving it hides it.
 */
#include "AnchorFullNameWidget.h"

#include "CardText.h"
#include "StyleSheetFile.h"
#include "ui_AnchorFullNameWidget.h"

#include <QPainter>
#include <QStyleOption>

AnchorFullNameWidget::AnchorFullNameWidget(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::AnchorFullNameWidgetClass>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // A hover pop-up must not take the focus from the room window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    StyleSheetFile::apply(this, QStringLiteral(":/qss/anchroinfoqss"));
}

AnchorFullNameWidget::~AnchorFullNameWidget() = default;

void AnchorFullNameWidget::SetFullName(const QString& name)
{
    if (name.isEmpty()) {
        return;
    }
    ui->m_ancFullNameLabel->setText(name);
    // The pop-up is placed from its size, so it takes the name's size now.
    ensurePolished();
    adjustSize();
}

QString AnchorFullNameWidget::FullName() const
{
    return ui->m_ancFullNameLabel->text();
}

void AnchorFullNameWidget::enterEvent(QEvent* event)
{
    show();
    QWidget::enterEvent(event);
}

void AnchorFullNameWidget::leaveEvent(QEvent* event)
{
    hide();
    QWidget::leaveEvent(event);
}

void AnchorFullNameWidget::paintEvent(QPaintEvent* event)
{
    // A QWidget subclass with its own paintEvent has to draw PE_Widget itself, or the background
    // and border from the style sheet would not appear.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
}
