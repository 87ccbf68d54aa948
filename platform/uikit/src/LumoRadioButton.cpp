/*
 * Passes construction on to QRadioButton and adds no behaviour of its own.
 */
#include "LumoRadioButton.h"

LumoRadioButton::LumoRadioButton(QWidget* parent) : QRadioButton(parent) {}

LumoRadioButton::LumoRadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent)
{}

LumoRadioButton::~LumoRadioButton() = default;
