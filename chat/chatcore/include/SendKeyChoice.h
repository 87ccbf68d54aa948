#pragma once

// Which key sends a chat line, chosen once for every chat input of the
// program: the room's input offers the choice in its menu, the friends' and
// groups' chat windows follow it. Used on the GUI thread only.

#include "ChatCoreExport.h"

class QKeyEvent;

class CHATCORE_EXPORT SendKeyChoice
{
public:
    // true: Enter sends and Ctrl+Enter adds a line; false: the other way round.
    static bool enterSends();
    static void setEnterSends(bool enterSends);
    // Whether `event` is the send key under the current choice.
    static bool isSendKey(const QKeyEvent& event);

private:
    static bool s_enterSends;
};
