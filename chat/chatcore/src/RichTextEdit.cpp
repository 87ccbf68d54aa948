/*
 * A text editor that remembers the chosen font and colour apart from the document and reapplies
 * them when the current format changes, for example as the cursor moves into differently styled
 * text. Emoticons go in as images whose tool tip holds their code, and textEditToPlainText puts
 * that code back in place of the picture. Alt shortcuts leave the editor as signals for its owner
 * to act on.
 */
#include "RichTextEdit.h"

#include "ChatEmotion.h"
#include "DialogPlacement.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

// What a picture stands for in the plain text: its tool tip; for a picture
// of the emoticon set that lost its tip (HTML saved and loaded again, pasted
// from another editor), its code all the same.
QString pictureText(const QTextCharFormat& format)
{
    const QString toolTip = format.toolTip();
    if (!toolTip.isEmpty() || !format.isImageFormat()) {
        return toolTip;
    }
    return ChatEmotion::code(ChatEmotion::numberOfPicturePath(format.toImageFormat().name()));
}

} // namespace

RichTextEdit::RichTextEdit(QWidget* parent) : QTextEdit(parent)
{
    connect(this, &QTextEdit::currentCharFormatChanged, this, &RichTextEdit::FontCurrentChanged);
}

RichTextEdit::~RichTextEdit() = default;

void RichTextEdit::SetFontSytle(QFont f)
{
    // Only family and style are taken over, so size, weight and underline keep their earlier
    // choice. Style includes italic: a font with normal style also clears an italic set before.
    m_font.setFamily(f.family());
    m_font.setStyle(f.style());
    setCurrentFont(m_font);
    setFocus();
}

void RichTextEdit::SetFontSize(QString size)
{
    bool ok = false;
    const int pixels = size.trimmed().toInt(&ok);
    // " 15 " gives 15 pixels; "abc", "0" or "-3" leave the previous size in force.
    if (ok && pixels > 0) {
        m_font.setPixelSize(pixels);
    }
    setCurrentFont(m_font);
    setFocus();
}

void RichTextEdit::SetEditFontBold(bool on)
{
    m_font.setBold(on);
    setCurrentFont(m_font);
    setFocus();
}

void RichTextEdit::SetTextitalic(bool on)
{
    m_font.setItalic(on);
    setFontItalic(on);
    setFocus();
}

void RichTextEdit::SetTextUnderline(bool on)
{
    m_font.setUnderline(on);
    setFontUnderline(on);
    setFocus();
}

void RichTextEdit::SetEditFontColor(QColor c)
{
    // An invalid m_color means that no colour was chosen, which applyChosenStyle tests, so an
    // invalid one is never stored here.
    if (!c.isValid()) {
        return;
    }
    m_color = c;
    setTextColor(c);
    setFocus();
}

void RichTextEdit::addAnimation(const QString& path)
{
    // The picture goes in as an image format, not as markup, so that no
    // character of the path can change the document's structure.
    QTextImageFormat image;
    image.setName(path);
    const QString code = ChatEmotion::code(ChatEmotion::numberOfPicturePath(path));
    if (!code.isEmpty()) {
        image.setToolTip(code);
    }
    textCursor().insertImage(image);

    m_animations.play(path);
}

void RichTextEdit::animate(int /*frame*/)
{
    // sender() identifies the object whose signal invoked this slot; in a plain direct call there
    // is none.
    m_animations.showFrame(sender());
}

void RichTextEdit::FontCurrentChanged(QTextCharFormat /*format*/)
{
    applyChosenStyle();
}

void RichTextEdit::applyChosenStyle()
{
    // Applying the style changes the current format again; one pass is enough.
    if (m_applyingStyle) {
        return;
    }
    m_applyingStyle = true;
    if (m_color.isValid()) {
        setTextColor(m_color);
    }
    setCurrentFont(m_font);
    setFocus();
    m_applyingStyle = false;
}

// Walks the document from picture to picture, adding the text before each one and then its code.
// For "hi", a picture with tip "X" and "yo", the first pass adds "hi" and "X", the second finds no
// picture, adds "yo" and stops.
QString RichTextEdit::textEditToPlainText()
{
    QTextDocument* doc = document();
    QString result;
    result.reserve(doc->characterCount());
    qDebug() << "RichTextEdit: document characters" << doc->characterCount();

    // Qt stores an inline picture as this single character in the document text, which makes it
    // searchable.
    const QString picture(QChar(QChar::ObjectReplacementCharacter));
    QTextCursor cursor(doc);
    while (!cursor.atEnd()) {
        const QTextCursor found = doc->find(picture, cursor, QTextDocument::FindCaseSensitively);
        QTextCursor piece(doc);
        piece.setPosition(cursor.position());
        QString toolTip;
        if (found.isNull()) {
            piece.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        } else {
            piece.setPosition(found.selectionStart(), QTextCursor::KeepAnchor);
            // charFormat() describes the character before the cursor position, and the found
            // cursor stands just behind the picture.
            toolTip = pictureText(found.charFormat());
        }
        result += piece.selection().toPlainText();
        result += toolTip;
        if (found.isNull()) {
            break;
        }
        // Going on behind the picture keeps the next search from finding the same one again.
        cursor.setPosition(found.selectionEnd());
    }
    return result;
}

bool RichTextEdit::event(QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return QTextEdit::event(event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        modifiers == Qt::ControlModifier) {
        // Shows the editor's markup as text, without blocking the caller.
        auto* box = new QMessageBox(QMessageBox::Information, toHtml(), toHtml(), QMessageBox::Ok);
        // Plain text makes the box show the tags instead of rendering them.
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        DialogPlacement::openOver(box, this);
    }
    // The modifiers are compared exactly, so Alt+Shift+S goes on to QTextEdit. Returning true for
    // a shortcut keeps its key out of the text.
    if (modifiers == Qt::AltModifier) {
        switch (key->key()) {
        case Qt::Key_S:
            emit SendChatInfor();
            return true;
        case Qt::Key_E:
            emit ShowEmotionWindow();
            return true;
        case Qt::Key_C:
            emit CloseDeskShell();
            return true;
        default:
            break;
        }
    }
    return QTextEdit::event(event);
}
