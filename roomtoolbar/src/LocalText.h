#pragma once

// Texts that cross into the audio side and style-sheet files of this
// library are in the local 8-bit code page (GBK); these are the only places
// that convert them.

#include <QByteArray>
#include <QString>

namespace roomtoolbar::detail {

// GBK bytes of a text (UTF-8 when the GBK codec is missing).
QByteArray toLocal8Bit(const QString& text);
// A text from GBK bytes (UTF-8 when the GBK codec is missing).
QString fromLocal8Bit(const QByteArray& bytes);
// Reads a whole style-sheet file in GBK into `sheet`; false (and `sheet`
// untouched) when the file cannot be opened.
bool readStyleSheetFile(const QString& path, QString& sheet);

} // namespace roomtoolbar::detail
