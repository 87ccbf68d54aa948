#include "NoticeEditWidget.h"

#include "DataIntActGlobalSignal.h"
#include "ui_NoticeEditWidget.h"

#include <QPainter>
#include <QStyleOption>
#include <QTextCursor>

NoticeEditWidget::NoticeEditWidget(QWidget* parent)
    : DropShadowWidget(parent), ui(std::make_unique<Ui::NoticeEditWidgetClass>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    ui->m_closeBtn->setNorPic(QStringLiteral(":/noticeWidget/btn_close_nor"));
    ui->m_closeBtn->setEntPic(QStringLiteral(":/noticeWidget/btn_close_hot"));
    ui->m_closeBtn->setPrePic(QStringLiteral(":/noticeWidget/btn_close_push"));
    connect(ui->m_saveBtn, &QPushButton::clicked, this, &NoticeEditWidget::SaveBtnClick);
    connect(ui->m_cancelBtn, &QPushButton::clicked, this, &NoticeEditWidget::CancelBtnClick);
    connect(ui->m_closeBtn, &QPushButton::clicked, this, &NoticeEditWidget::CancelBtnClick);
    // The server keeps 255 bytes: the edit never holds more.
    connect(ui->m_noticeEdit, &QTextEdit::textChanged, this, &NoticeEditWidget::NoticeTextChanged);
}

NoticeEditWidget::~NoticeEditWidget() = default;

void NoticeEditWidget::OfferNotice(const QString& current)
{
    if (!ui->m_noticeEdit->toPlainText().isEmpty()) {
        return;
    }
    ui->m_noticeEdit->setPlainText(current);
    QTextCursor cursor = ui->m_noticeEdit->textCursor();
    cursor.movePosition(QTextCursor::End);
    ui->m_noticeEdit->setTextCursor(cursor);
}

void NoticeEditWidget::SaveBtnClick()
{
    const QString text = ui->m_noticeEdit->toPlainText();
    ui->m_noticeEdit->clear();
    DataIntActGlobalSignal::instance()->SetChannelNoticeRequest(text);
    close();
}

void NoticeEditWidget::CancelBtnClick()
{
    close();
}

void NoticeEditWidget::NoticeTextChanged()
{
    const QByteArray bytes = ui->m_noticeEdit->toPlainText().toUtf8();
    if (bytes.size() <= kMaxNoticeBytes) {
        return;
    }
    // Cut at a character boundary: drop continuation bytes at the cut.
    int end = kMaxNoticeBytes;
    while (end > 0 && (static_cast<unsigned char>(bytes.at(end)) & 0xC0) == 0x80) {
        --end;
    }
    const QString cut = QString::fromUtf8(bytes.left(end));
    ui->m_noticeEdit->setPlainText(cut);
    QTextCursor cursor = ui->m_noticeEdit->textCursor();
    cursor.movePosition(QTextCursor::End);
    ui->m_noticeEdit->setTextCursor(cursor);
}

void NoticeEditWidget::paintEvent(QPaintEvent* event)
{
    {
        QStyleOption option;
        option.initFrom(this);
        QPainter painter(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    }
    DropShadowWidget::paintEvent(event);
}
