/*
 * Emits a signal for key and mouse presses before QLineEdit handles them, so a directly connected
 * slot sees the old text. The event pointer lasts only for that call.
 */
#include "LumoLineEditEx.h"

#include <QKeyEvent>
#include <QMouseEvent>

LumoLineEditEx::LumoLineEditEx(QWidget* parent) : QLineEdit(parent) {}

LumoLineEditEx::LumoLineEditEx(const QString& text, QWidget* parent) : QLineEdit(text, parent) {}

LumoLineEditEx::~LumoLineEditEx() = default;

void LumoLineEditEx::keyPressEvent(QKeyEvent* event)
{
    emit LineEditKeyPressEvent(event);
    QLineEdit::keyPressEvent(event);
}

void LumoLineEditEx::mousePressEvent(QMouseEvent* event)
{
    emit LineEditMousePressEvent(event);
    QLineEdit::mousePressEvent(event);
}
