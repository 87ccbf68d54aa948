/*
 * Lets a manager type a channel notice and keeps the text within what the room's record can carry.
 * Every change of the edit runs NoticeTextChanged, which rebuilds the text character by character,
 * writes it back if something had to go, and lets showCount say why. Saving hands the text to the
 * global signal object; clearing the edit there runs the same path and brings the count back to
 * zero.
 */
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
    // Without a GBK codec the UTF-8 size stands in, where a Chinese character counts three bytes
    // instead of two, so fewer of them fit.
    return codec ? codec->fromUnicode(text).size() : text.toUtf8().size();
}

bool NoticeEditWidget::isSendable(const QString& character)
{
    QTextCodec* codec = QTextCodec::codecForName("GBK");
    return !codec || codec->canEncode(character);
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
    showCount(Dropped::Nothing);
}

NoticeEditWidget::~NoticeEditWidget() = default;

void NoticeEditWidget::SaveBtnClick()
{
    // Read before the clear below, which empties the edit and would leave nothing to send.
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
    // Keep the whole characters that the wire carries and that fit (a
    // surrogate pair stays together).
    QString kept;
    int bytes = 0;
    Dropped dropped = Dropped::Nothing;
    for (int at = 0; at < text.size();) {
        // A high surrogate at the very end of the text has no partner and is taken alone.
        const int length = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(at, length);
        at += length;
        // An unsendable character is skipped and the scan goes on, while an overflow ends it. When
        // both happen, the overflow is what gets reported.
        if (!isSendable(character)) {
            dropped = Dropped::Unsendable;
            continue;
        }
        const int more = wireBytes(character);
        // With 254 bytes used, a Chinese character would make 256, so the text ends there and one
        // byte stays free, even if a Latin character follows.
        if (bytes + more > kMaxNoticeBytes) {
            dropped = Dropped::Overflow;
            break;
        }
        bytes += more;
        kept += character;
    }
    if (dropped == Dropped::Nothing) {
        showCount(Dropped::Nothing);
        return;
    }
    ui->m_noticeEdit->setPlainText(kept); // comes back here, and fits
    // setPlainText leaves the cursor at the start; typing has to go on at the end.
    QTextCursor cursor = ui->m_noticeEdit->textCursor();
    cursor.movePosition(QTextCursor::End);
    ui->m_noticeEdit->setTextCursor(cursor);
    // Must come after setPlainText: the nested call has just written the plain count, which this
    // message replaces.
    showCount(dropped);
}

void NoticeEditWidget::showCount(Dropped dropped)
{
    QLabel* label = ui->m_countLabel;
    switch (dropped) {
    case Dropped::Overflow:
        label->setText(QStringLiteral("最多%1字节，多出的未保留").arg(kMaxNoticeBytes));
        label->setStyleSheet(QString::fromLatin1(kCutStyle));
        return;
    case Dropped::Unsendable:
        label->setText(QStringLiteral("表情等字符无法发送，未保留"));
        label->setStyleSheet(QString::fromLatin1(kCutStyle));
        return;
    case Dropped::Nothing:
        break;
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
        // The block ends the painter before the base class paints, since a widget takes one active
        // painter at a time.
        QStyleOption option;
        option.initFrom(this);
        QPainter painter(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    }
    DropShadowWidget::paintEvent(event);
}
