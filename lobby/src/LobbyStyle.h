#pragma once

#include <QString>

class QWidget;

namespace LobbyStyle {

// Reads a style sheet file whole, decoded from the designers' GBK code page
// (the local 8-bit code page when the codec is missing). False, and the text
// untouched, when the file cannot be opened.
bool readSheet(const QString& path, QString* sheet);
// Applies the file to the widget; a file that cannot be opened changes nothing.
void applySheet(QWidget* widget, const QString& path);
// A picture resource that may be missing: null pixmap without complaint.
bool pictureExists(const QString& path);

} // namespace LobbyStyle
