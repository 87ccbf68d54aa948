#pragma once

// Texts that cross into the audio side are in the local 8-bit code page
// (GBK); these are the only places that convert them. (Style-sheet files are
// read by UiKit's StyleSheetFile.)

#include <QByteArray>
#include <QString>

namespace roomtoolbar::detail {

// GBK bytes of a text (UTF-8 when the GBK codec is missing).
QByteArray toLocal8Bit(const QString& text);
// A text from GBK bytes (UTF-8 when the GBK codec is missing).
QString fromLocal8Bit(const QByteArray& bytes);

} // namespace roomtoolbar::detail
