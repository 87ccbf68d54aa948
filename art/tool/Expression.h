#pragma once

#include <QHash>
#include <QString>

// Evaluates the small arithmetic of animated templates, such as
// "40 * t + 2" or "sin(t * 2 * pi)": numbers, names, + - * /, parentheses,
// sin, cos, abs, min and max. Sets *ok to false on a syntax error or an unknown name.
double evaluateExpression(const QString& text, const QHash<QString, double>& names, bool* ok);
