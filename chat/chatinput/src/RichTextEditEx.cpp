/*
 * Turns raw input events into what the chat box needs: Return and Enter become send signals, and
 * pasted or dropped content is reduced to plain text. A key press reaches event() first; what that
 * does not consume goes to the base class, which passes it on to keyPressEvent(). Emoticon
 * pictures enter as HTML and are handed to m_animations to play.
 */
#include "RichTextEditEx.h"

#include "PlainText.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>

RichTextEditEx::RichTextEditEx(QWidget* parent) : QTextEdit(parent)
{
    m_pMenu = new QMenu(this);
    QAction* paste = m_pMenu->addAction(QStringLiteral("粘贴"));
    connect(paste, &QAction::triggered, this, &RichTextEditEx::slot_Paste);
}

RichTextEditEx::~RichTextEditEx() = default;

void RichTextEditEx::addAnimation(const QString& path)
{
    insertHtml(QStringLiteral("<img src='%1'/>").arg(PlainText::escaped(path)));
    m_animations.play(path);
}

void RichTextEditEx::Animate(int /*frame*/)
{
    // sender() is null outside a signal call, so this slot has to be reached through a connection.
    m_animations.showFrame(sender());
}

void RichTextEditEx::slot_Paste()
{
    const QString text = QApplication::clipboard()->text();
    if (!text.trimmed().isEmpty()) {
        insertPlainText(text);
    }
}

bool RichTextEditEx::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() == Qt::ControlModifier) {
                emit CtrlEnterClick();
            } else {
                emit EnterClick();
            }
            return true;
        }
        if (key->key() == Qt::Key_V && key->modifiers() == Qt::ControlModifier) {
            // Set before the base class sees the key, so its paste already finds rich text off. It
            // stays off afterwards; insertHtml() in addAnimation() does not depend on it.
            setAcceptRichText(false);
        }
    }
    return QTextEdit::event(e);
}

void RichTextEditEx::mouseReleaseEvent(QMouseEvent* e)
{
    emit sigMouseRelease();
    QTextEdit::mouseReleaseEvent(e);
}

void RichTextEditEx::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Tab) {
        return;
    }
    QTextEdit::keyPressEvent(e);
}

void RichTextEditEx::focusInEvent(QFocusEvent* e)
{
    QTextEdit::focusInEvent(e);
}

void RichTextEditEx::focusOutEvent(QFocusEvent* e)
{
    emit FocusOutEvent();
    QTextEdit::focusOutEvent(e);
}

void RichTextEditEx::enterEvent(QEvent* e)
{
    QTextEdit::enterEvent(e);
}

void RichTextEditEx::paintEvent(QPaintEvent* e)
{
    QTextEdit::paintEvent(e);
}

void RichTextEditEx::contextMenuEvent(QContextMenuEvent* /*e*/)
{
    m_pMenu->popup(QCursor::pos());
}

void RichTextEditEx::dropEvent(QDropEvent* e)
{
    setAcceptRichText(false);
    QTextEdit::dropEvent(e);
}
