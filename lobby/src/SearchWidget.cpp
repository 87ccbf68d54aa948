/*
 * Provides the lobby's search box: an edit with a grey hint, a picture button and a frame that
 * changes under the mouse. The hint is real text in the edit, so m_bDefaultShown, set and cleared
 * together with the text and its colour, tells it from what the user typed. A click on the button
 * and the Return key both end in SearchChnInfo, which emits SearchSignal.
 */
#include "SearchWidget.h"

#include "LumoPushButtonEx.h"
#include "StyleSheetFile.h"
#include "ui_SearchWidget.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOption>

SeachLineEdit::SeachLineEdit(QWidget* parent) : QLineEdit(parent)
{
    SetDefaultText(QStringLiteral("请输入频道名称或频道ID"));
    ShowDefaultText();
}

void SeachLineEdit::ShowDefaultText()
{
    setText(m_defaultText);
    setStyleSheet(QStringLiteral("color: #ACB0B9; border: none"));
    m_bDefaultShown = true;
}

void SeachLineEdit::ClearDefaultText()
{
    setText(QString());
    setStyleSheet(QStringLiteral("color: #000000; border:none"));
    m_bDefaultShown = false;
}

void SeachLineEdit::focusInEvent(QFocusEvent* event)
{
    // The flag decides, not the text, so a user who types the very words of the hint keeps them.
    if (m_bDefaultShown)
        ClearDefaultText();
    QLineEdit::focusInEvent(event);
}

void SeachLineEdit::focusOutEvent(QFocusEvent* event)
{
    // Only a truly empty edit gets the hint back; spaces count as text.
    if (text().isEmpty())
        ShowDefaultText();
    QLineEdit::focusOutEvent(event);
}

SearchWidget::SearchWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), ui(std::make_unique<Ui::SearchWidgetClass>())
{
    ui->setupUi(this);
    m_searchLineEdit = ui->m_searchLineEdit;
    m_searchBtn = ui->m_searchBtn;
    // A picture button: no text of the form's behind the picture.
    m_searchBtn->setText(QString());

    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_searchBtn->setNorPic(QStringLiteral(":/Hall/but_search_nor"));
    m_searchBtn->setEntPic(QStringLiteral(":/Hall/but_search_hot"));
    m_searchBtn->setPrePic(QStringLiteral(":/Hall/but_search_push"));
    connect(m_searchBtn, &QAbstractButton::clicked, this, &SearchWidget::SearchChnInfo);
    StyleSheetFile::apply(this, QStringLiteral(":/qss/hallqss"));
    m_searchLineEdit->ShowDefaultText();
    // The edit passes on the keys it does not use; Return among them is the
    // box's search key.
    m_searchLineEdit->installEventFilter(this);
}

SearchWidget::~SearchWidget() = default;

void SearchWidget::SearchChnInfo()
{
    // While the grey hint shows, the edit holds no text of the user's: the
    // search is for nothing, not for the hint.
    emit SearchSignal(m_searchLineEdit->IsDefaultTextShown() ? QString()
                                                             : m_searchLineEdit->text());
}

bool SearchWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_searchLineEdit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return) {
            keyPressEvent(key);
            // Stops the key here: passed on, it could reach keyPressEvent a second time through
            // the edit's parent chain and search twice.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchWidget::keyPressEvent(QKeyEvent* event)
{
    // The main keyboard's Return only; the keypad's Enter does not search.
    if (event->key() == Qt::Key_Return && m_searchLineEdit->hasFocus())
        SearchChnInfo();
    // Accepted whatever the key, so none of them travels on to the parent widget.
    event->accept();
}

void SearchWidget::enterEvent(QEvent* event)
{
    // Replaces the box's own sheet as a whole; the edit's text colour is in its own sheet and
    // stays.
    setStyleSheet(QStringLiteral(
        "QWidget{border-image:url(:/Hall/box_search_hot) 15 15 15 15 round round; border:1em;}"));
    QWidget::enterEvent(event);
}

void SearchWidget::leaveEvent(QEvent* event)
{
    setStyleSheet(QStringLiteral(
        "QWidget{border-image:url(:/Hall/box_search_nor) 15 15 15 15 round round; border:1em;}"));
    QWidget::leaveEvent(event);
}

void SearchWidget::paintEvent(QPaintEvent* event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A QWidget subclass does not draw its style sheet's border picture by itself; without this
    // call the frames set in enterEvent and leaveEvent would not appear.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.end();
    QWidget::paintEvent(event);
}
