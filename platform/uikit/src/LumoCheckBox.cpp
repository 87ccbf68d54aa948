/*
 * Passes its constructor arguments straight to QCheckBox, which does the work.
 */
#include "LumoCheckBox.h"

LumoCheckBox::LumoCheckBox(QWidget* parent) : QCheckBox(parent) {}

LumoCheckBox::LumoCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

LumoCheckBox::~LumoCheckBox() = default;
