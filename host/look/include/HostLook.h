#pragma once

#include "HostLookExport.h"

#include <QIcon>
#include <QString>

class QWidget;

// The one look of the host program's own windows: the login window, the
// friends and chat windows, the user card, the channel information and the
// audio and video settings. It is the lobby's: the Chinese font, the paper
// ground, white fields with a rose focus, rose primary buttons and bordered
// quiet ones, list rows and headers with rose selections.
//
// Every such window calls apply() on itself once its form is set up. The
// sheet reaches the window's own controls (its direct children, dialog
// button boxes, tab pages and the chat window's input host), not the chat
// library's pieces that a chat window hosts, which keep their own look.
class HOSTLOOK_EXPORT HostLook
{
public:
    // The dynamic property that marks a window wearing the look; the sheet's
    // rules start from it.
    static const char* const kProperty;

    // The host's style sheet (a resource of this library).
    static QString styleSheet();
    // The product's icon, for the windows' title bars and task bar entries.
    static QIcon windowIcon();

    // Gives a top-level window the look: the mark, the sheet and the icon.
    // The buttons of its dialog button boxes carry words only, as the lobby's
    // do (the system's stock pictures beside them are dropped).
    static void apply(QWidget* window);

    // Whether a window wears the look (the sheet, the mark and the icon).
    static bool isApplied(const QWidget* window);
};
