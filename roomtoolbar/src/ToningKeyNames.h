#pragma once

// The names that the audio settings pop-up shows for a captured
// push-to-talk key.

#include <QString>
#include <Qt>

namespace roomtoolbar::detail {

// The shown name of a key, or an empty text when the key has no name here
// (the shown name then stays as it was). Keys that exist twice on a
// keyboard (digits, minus, period, slash; Shift, Ctrl, Windows, Alt) are
// told apart by the native scan code: the codes of the main block and of the
// left-hand keys are recognised in the numbering of the systems the client
// runs on; a key press marked as coming from the keypad is always a keypad
// key.
QString keyDisplayName(int key, quint32 nativeScanCode, Qt::KeyboardModifiers modifiers);

} // namespace roomtoolbar::detail
