#include "LumoTextEdit.h"

#include <QTextCursor>

LumoTextEdit::LumoTextEdit(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    connect(this, &QTextEdit::textChanged, this, &LumoTextEdit::enforceLimit);
}

LumoTextEdit::~LumoTextEdit() = default;

void LumoTextEdit::setMaxLength(int length)
{
    m_maxLength = length;
    enforceLimit();
}

void LumoTextEdit::enforceLimit()
{
    if (m_cutting || m_maxLength <= 0) {
        return;
    }
    const QString text = toPlainText();
    if (text.size() <= m_maxLength) {
        return;
    }
    // Cut from the end of the document; the cursor stays where the user was
    // typing as far as the text still reaches.
    m_cutting = true;
    const int position = qMin(textCursor().position(), m_maxLength);
    QTextCursor cursor(document());
    cursor.setPosition(m_maxLength);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    QTextCursor caret = textCursor();
    caret.setPosition(position);
    setTextCursor(caret);
    m_cutting = false;
}
