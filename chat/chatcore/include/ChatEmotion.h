#pragma once

#include "ChatCoreExport.h"

#include <QString>
#include <QStringList>

// The emoticon set that every chat client of the service shares.
//
// An emoticon has a number from 1 to 60 and a name; in a chat message it
// stands as its code, the name in square brackets ("[微笑]"), and on screen
// as the library's animated picture ":/exp/exp/NN.gif" (NN = the number with
// two digits). The editor, the message writer and the chat view convert
// between the three forms with the functions below.
namespace ChatEmotion {

constexpr int kCount = 60;

// The 60 names in number order (index 0 is number 1).
CHATCORE_EXPORT const QStringList& names();

// The number (1..60) of a name, compared case-sensitively; 0 when the name is
// not an emoticon.
CHATCORE_EXPORT int numberOfName(const QString& name);

// ":/exp/exp/NN.gif" for numbers 1..60; empty for any other number.
CHATCORE_EXPORT QString picturePath(int number);

// The number (1..60) of one of the library's pictures, given as ":/exp/exp/NN.gif"
// or "qrc:/exp/exp/NN.gif"; 0 for any other path.
CHATCORE_EXPORT int numberOfPicturePath(const QString& path);

// "[name]" for numbers 1..60; empty for any other number.
CHATCORE_EXPORT QString code(int number);

// Replaces the emoticon pictures of an editor's HTML by their codes. Each
// "<img src=" ... "/>" tag whose text holds ":/exp/exp/" followed by a number
// from 1 to 60 and ".gif" becomes that number's code; every other tag (a
// picture that is no emoticon, a number outside 1..60) stays as it is.
CHATCORE_EXPORT QString picturesToCodes(const QString& html);

// Replaces the emoticon codes of a message body by picture tags
// <img src="qrc:/exp/exp/NN.gif"/>. A bracket pair whose text is no emoticon
// name (also a name in another case) stays plain text. The text is taken as
// it is: escaping the body is the caller's business.
CHATCORE_EXPORT QString codesToPictures(const QString& text);

} // namespace ChatEmotion
