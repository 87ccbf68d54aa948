/*
 * Each handler emits its signal first and then passes the event on, so directly connected slots
 * run before QLineEdit's own handling.
 */
#include "QLineEditEx.h"

#include <QKeyEvent>

QLineEditEx::QLineEditEx(QWidget* parent) : QLineEdit(parent) {}

QLineEditEx::~QLineEditEx() = default;

void QLineEditEx::keyPressEvent(QKeyEvent* event)
{
    // Key_Enter is the keypad's key, Key_Return the main one.
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return) {
        emit sigPressEnter();
    }
    QLineEdit::keyPressEvent(event);
}

void QLineEditEx::focusOutEvent(QFocusEvent* event)
{
    emit loseFocus();
    QLineEdit::focusOutEvent(event);
}
