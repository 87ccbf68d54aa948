#pragma once

#include "UiKitExport.h"

#include <QString>

class QLabel;

// Text that users or the server wrote (nicknames, channel and category
// names, notices) is shown as it stands, never read as markup: a name such as
// "<img src=file:///...>" must show those characters, not load a picture.
// Labels that show such text are plain-text labels (setPlain, or the
// "textFormat" property Qt::PlainText in a form); where HTML has to be built
// around such text (a chat line, a tool tip), the text goes through escaped()
// once, here and nowhere else.
namespace PlainText {

// The text with "&", "<", ">", '"' and "'" as character references, so that it
// shows as the same text in element content and in quoted attribute values.
UIKIT_EXPORT QString escaped(const QString& text);

// A tool tip that shows the text as it stands (a tool tip is read as markup
// whenever it looks like markup).
UIKIT_EXPORT QString toolTip(const QString& text);

// Makes the label show whatever text it is given as plain text.
UIKIT_EXPORT void setPlain(QLabel* label);

} // namespace PlainText
