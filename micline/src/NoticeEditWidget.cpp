#include "NoticeEditWidget.h"

#include "DataIntActGlobalSignal.h"
#include "ui_NoticeEditWidget.h"

#include <QPainter>
#include <QStyleOption>
#include <QTextCodec>
#include <QTextCursor>

namespace {

const char* const kCountStyle = "color:#999999;";
const char* const kCutStyle = "color:#d03030;";

} // namespace

int NoticeEditWidget::wireBytes(const QString& text)
{
    QTextCodec* codec = QTextCodec::codecForName("GBK");
    return codec ? codec->fromUnicode(text).size() : text.toUtf8().size();
}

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
    // The notice's record holds 255 bytes: the edit never holds more, and
    // says how much is used.
    connect(ui->m_noticeEdit, &QTextEdit::textChanged, this, &NoticeEditWidget::NoticeTextChanged);
    showCount(false);
}

NoticeEditWidget::~NoticeEditWidget() = default;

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
    const QString text = ui->m_noticeEdit->toPlainText();
    if (wireBytes(text) <= kMaxNoticeBytes) {
        showCount(false);
        return;
    }
    // Keep the whole characters that fit (a surrogate pair stays together).
    int end = 0;
    int bytes = 0;
    while (end < text.size()) {
        const int length = text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
        const int more = wireBytes(text.mid(end, length));
        if (bytes + more > kMaxNoticeBytes) {
            break;
        }
        bytes += more;
        end += length;
    }
    ui->m_noticeEdit->setPlainText(text.left(end)); // comes back here, and fits
    QTextCursor cursor = ui->m_noticeEdit->textCursor();
    cursor.movePosition(QTextCursor::End);
    ui->m_noticeEdit->setTextCursor(cursor);
    showCount(true);
}

void NoticeEditWidget::showCount(bool cut)
{
    QLabel* label = ui->m_countLabel;
    if (cut) {
        label->setText(QStringLiteral("最多%1字节，多出的未保留").arg(kMaxNoticeBytes));
        label->setStyleSheet(QString::fromLatin1(kCutStyle));
        return;
    }
    label->setToolTip(QStringLiteral("公告最多%1字节，一个汉字占2字节").arg(kMaxNoticeBytes));
    label->setText(QStringLiteral("%1/%2字节")
                       .arg(wireBytes(ui->m_noticeEdit->toPlainText()))
                       .arg(kMaxNoticeBytes));
    label->setStyleSheet(QString::fromLatin1(kCountStyle));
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
