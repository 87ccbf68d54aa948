#pragma once

#include "UiKitExport.h"

#include <QByteArray>
#include <QString>

class QWidget;

// The one reader of the style-sheet files of every window. The original
// sheets were written in the GBK code page of the designers' machines, ours
// in UTF-8: text that is valid UTF-8 is read as such, anything else as GBK.
namespace StyleSheetFile {

// The sheet text of a file's bytes.
UIKIT_EXPORT QString decode(const QByteArray& bytes);

// Reads a style-sheet file (a resource or a file) whole. False, and `sheet`
// untouched, when the file cannot be opened.
UIKIT_EXPORT bool read(const QString& path, QString* sheet);

// Gives the widget the sheet of the file; a file that cannot be opened (or a
// null widget) changes nothing. Whether it was applied.
UIKIT_EXPORT bool apply(QWidget* widget, const QString& path);

} // namespace StyleSheetFile
