/*
 * Fills three AccomBtnWidget tiles from one table and paints the style sheet's background behind
 * them. The form creates the tiles, so setupUi() has to run before InitAccomBtns(). After
 * construction the tiles handle the cursor themselves.
 */
#include "PlayAccoWidget.h"

#include "ui_PlayAccoWidget.h"

#include <QPainter>
#include <QStyleOption>

PlayAccoWidget::PlayAccoWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), ui(std::make_unique<Ui::PlayAccoWidgetClass>())
{
    ui->setupUi(this);
    // The dialog flag makes the chooser a separate window, so its position is in screen
    // coordinates.
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    setAttribute(Qt::WA_TranslucentBackground);
    InitAccomBtns();
}

PlayAccoWidget::~PlayAccoWidget() = default;

void PlayAccoWidget::InitAccomBtns()
{
    const QColor normal(255, 255, 255, 255);
    const QColor hover(220, 240, 250, 255);
    struct Choice
    {
        AccomBtnWidget* widget;
        const char* picture;
        QString text;
        bool menu;
    };
    // One row for each tile; the loop below gives every row the same two colours. Only the
    // player's row asks for the menu button.
    const Choice choices[] = {
        {ui->m_currAccomWidget, ":/ShowToolBarWidget/pic_nowaccompanimen",
         QStringLiteral("当前伴奏"), false},
        {ui->m_playerWidget, ":/ShowToolBarWidget/pic_player", QStringLiteral("播放器"), true},
        {ui->m_localAccomWidget, ":/ShowToolBarWidget/pic_local", QStringLiteral("本地伴奏"),
         false},
    };
    for (const Choice& choice : choices) {
        choice.widget->SetPic(QString::fromLatin1(choice.picture));
        choice.widget->SetText(choice.text);
        choice.widget->SetMenuBtnVisible(choice.menu);
        choice.widget->SetNormalColor(normal);
        choice.widget->SetHoverColor(hover);
    }
}

void PlayAccoWidget::focusOutEvent(QFocusEvent*)
{
    // Losing the focus does not hide the chooser; the tool bar does.
}

void PlayAccoWidget::paintEvent(QPaintEvent* event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // Needed for the style sheet's background to appear on a QWidget subclass.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
}
