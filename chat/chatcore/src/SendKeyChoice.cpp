#include "SendKeyChoice.h"

#include <QKeyEvent>

bool SendKeyChoice::s_enterSends = true;

bool SendKeyChoice::enterSends()
{
    return s_enterSends;
}

void SendKeyChoice::setEnterSends(bool enterSends)
{
    s_enterSends = enterSends;
}

bool SendKeyChoice::isSendKey(const QKeyEvent& event)
{
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) {
        return false;
    }
    // The keypad's Enter carries the keypad modifier; it is the same key.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return s_enterSends ? modifiers == Qt::NoModifier : modifiers == Qt::ControlModifier;
}
