#pragma once

#include "ChatCoreExport.h"

#include <QString>

// Helpers for putting text from users or the server into chat HTML and into
// the chat page's script calls. Every text that did not come from our own
// code goes through escape() before it enters a fragment; style values are
// only written when they pass the strict checks below.
namespace ChatHtml {

// The text with "&", "<", ">", '"' and "'" as character references, so that it
// shows as the same text in element content and in quoted attribute values.
CHATCORE_EXPORT QString escape(const QString& text);

// A name for a chat line's header, where it stands on one line before the
// time: at most `maxCharacters` characters, a longer one cut with "…" (never
// between the two halves of a character outside the basic plane). Not
// escaped: the result goes through escape() like any other user text.
CHATCORE_EXPORT QString shortName(const QString& name, int maxCharacters = 12);

// A font family name that may stand in a style attribute: 1 to 64 letters,
// digits, spaces, "-", "_" and "."; no quotes, semicolons, brackets or
// backslashes.
CHATCORE_EXPORT bool isSafeFontFamily(const QString& family);

// "#" followed by exactly six hexadecimal digits.
CHATCORE_EXPORT bool isSafeColor(const QString& color);

// A font size that may stand in a style attribute: 1 to 3 decimal digits.
CHATCORE_EXPORT bool isSafeFontSize(const QString& size);

// The text as one JavaScript string literal, quotes included: backslash,
// both quotes, line breaks, every other control character, the two Unicode
// line separators and "<" are written as escapes, so nothing in the text can
// end the string, the statement or an enclosing script element.
CHATCORE_EXPORT QString scriptString(const QString& text);

} // namespace ChatHtml
