/*
 * Turns a captured key press into the text shown for it. Letters, function keys and digits are
 * worked out from the key value, and the other named keys are looked up in tables searched one
 * after the other. Where two physical keys share one Qt key value, the native scan code picks
 * between two names, and for the main block the keypad modifier has a say too. A key found nowhere
 * gives an empty string.
 */
#include "ToningKeyNames.h"

#include <initializer_list>

namespace roomtoolbar::detail {

namespace {

// Scan codes as the Windows keyboard driver numbers them and as X11 numbers
// its key codes (the evdev code plus 8).
struct ScanCodes
{
    quint32 windows;
    quint32 x11;
};

// A code of 0 means that the press carried no scan code and matches nothing. Both numberings are
// tried without asking for the system, because the caller has already fixed the Qt key and only
// has to tell it from its twin.
bool matches(quint32 code, ScanCodes codes)
{
    return code != 0 && (code == codes.windows || code == codes.x11);
}

// Main-row digit keys: 1 to 9, then 0.
ScanCodes mainRowDigit(int digit)
{
    // The 0 key sits to the right of 9, so it counts as the tenth key: digit 1 gives the codes 2
    // and 10, digit 9 gives 10 and 18, digit 0 gives 11 and 19.
    const int index = digit == 0 ? 10 : digit; // 1..10
    return {static_cast<quint32>(index + 1), static_cast<quint32>(index + 9)};
}

constexpr ScanCodes kMainMinus{12, 20};
constexpr ScanCodes kMainPeriod{52, 60};
constexpr ScanCodes kMainSlash{53, 61};
constexpr ScanCodes kLeftShift{42, 50};
constexpr ScanCodes kLeftCtrl{29, 37};
// Here the two codes are not 8 apart: 347 is 0x15B, the extended-key bit 0x100 plus 0x5B, while
// X11 has the evdev code 125 plus 8.
constexpr ScanCodes kLeftWindows{347, 133};
constexpr ScanCodes kLeftAlt{56, 64};

struct Named
{
    int key;
    const char* name;
};

// Keys that exist once.
constexpr Named kSingleKeys[] = {
    {Qt::Key_Space, "Space"},
    {Qt::Key_Asterisk, "*"},
    {Qt::Key_Plus, "+"},
    {Qt::Key_Comma, ","},
    {Qt::Key_Semicolon, ";"},
    {Qt::Key_Equal, "="},
    {Qt::Key_BracketLeft, "["},
    {Qt::Key_Backslash, "\\"},
    {Qt::Key_BracketRight, "]"},
    {Qt::Key_QuoteLeft, "`"},
    {Qt::Key_Escape, "Esc"},
    {Qt::Key_Tab, "Tab"},
    {Qt::Key_Backtab, "Backtab"},
    {Qt::Key_Backspace, "Backspace"},
    {Qt::Key_Return, "Enter"},
    {Qt::Key_Enter, "Num Enter"},
    {Qt::Key_Insert, "Insert"},
    {Qt::Key_Delete, "Delete"},
    {Qt::Key_Pause, "Pause"},
    {Qt::Key_Print, "Print"},
    {Qt::Key_Home, "Home"},
    {Qt::Key_End, "End"},
    {Qt::Key_Left, "Left"},
    {Qt::Key_Up, "Up"},
    {Qt::Key_Right, "Right"},
    {Qt::Key_Down, "Down"},
    {Qt::Key_PageUp, "PageUp"},
    {Qt::Key_PageDown, "PageDown"},
    {Qt::Key_CapsLock, "CapsLock"},
    {Qt::Key_NumLock, "NumLock"},
    {Qt::Key_ScrollLock, "ScrollLock"},
};

// One Qt key value with two names. The second name also covers a scan code that is 0 or not
// recognised.
struct Paired
{
    int key;
    ScanCodes codes;
    const char* whenMatched;
    const char* otherwise;
};

// Keys of the main block that have a keypad twin.
constexpr Paired kMainOrKeypad[] = {
    {Qt::Key_Minus, kMainMinus, "-", "Num -"},
    {Qt::Key_Period, kMainPeriod, ".", "Num ."},
    {Qt::Key_Slash, kMainSlash, "/", "Num /"},
};

// Modifier keys that exist on the left and the right.
constexpr Paired kLeftOrRight[] = {
    {Qt::Key_Shift, kLeftShift, "Left Shift", "Right Shift"},
    {Qt::Key_Control, kLeftCtrl, "Left Ctrl", "Right Ctrl"},
    {Qt::Key_Meta, kLeftWindows, "Left Windows", "Right Windows"},
    {Qt::Key_Alt, kLeftAlt, "Left Alt", "Right Alt"},
};

} // namespace

QString keyDisplayName(int key, quint32 nativeScanCode, Qt::KeyboardModifiers modifiers)
{
    const bool fromKeypad = modifiers.testFlag(Qt::KeypadModifier);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Qt's values for the letter keys are the codes of the capital letters, so the value
        // converts straight to its character.
        return QString(QChar(key));
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        const int digit = key - Qt::Key_0;
        // Without the keypad mark the scan code still has to match: Key_5 with code 6 or 14 gives
        // "5", but with code 0 it gives "Num 5".
        const bool mainRow = !fromKeypad && matches(nativeScanCode, mainRowDigit(digit));
        return (mainRow ? QString() : QStringLiteral("Num ")) + QString::number(digit);
    }
    if (key == Qt::Key_Apostrophe) {
        return QStringLiteral("、");
    }
    for (const Named& named : kSingleKeys) {
        if (named.key == key) {
            return QString::fromLatin1(named.name);
        }
    }
    for (const Paired& paired : kMainOrKeypad) {
        if (paired.key == key) {
            const bool mainBlock = !fromKeypad && matches(nativeScanCode, paired.codes);
            return QString::fromLatin1(mainBlock ? paired.whenMatched : paired.otherwise);
        }
    }
    for (const Paired& paired : kLeftOrRight) {
        if (paired.key == key) {
            // The modifiers are not consulted for these keys; an unmatched code is named as the
            // right-hand key.
            return QString::fromLatin1(matches(nativeScanCode, paired.codes) ? paired.whenMatched
                                                                             : paired.otherwise);
        }
    }
    return QString();
}

} // namespace roomtoolbar::detail
