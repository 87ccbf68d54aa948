#pragma once

class CGiftWebWidget;
class ChatWidget;
class QString;

// The sample room the gallery's windows show: an anchor, an audience with
// Chinese names, levels and badges, the seats and rankings, the microphone
// queue, the support team, a gift catalogue, cars and chat lines, so that
// every picture shows what a user of a busy room would see.
namespace gallery_sample {

// Every text of the sample that users or the service write (names, signs,
// room, gift and car names, chat lines, notes) begins with `mark` from now on:
// the hostile-text test marks them with markup that must never be read as
// such. Empty (the default) for the sample as a person sees it. Call before
// the gallery is built.
void setOutsideTextMark(const QString& mark);

// A text that users or the service wrote, with the mark in front.
QString outside(const QString& text);

// Writes the pictures that the samples point at into `folder`: the covers of
// the rooms the user visited, and the evidence that the media engine leaves
// in the "Report" folder when a viewer reports the players (a still of each
// player's video and a clip of their voice). Runs before fillRoom.
void writeSampleFiles(const QString& folder);

// Puts the room into the data library, and the rooms the user visited
// lately, with their covers from `folder` (as writeSampleFiles left them).
// Runs before the windows are built: some of them read the room while they
// are made.
void fillRoom(const QString& folder);

// Tells the built windows that the room's lists have arrived, as the data
// library does when the service answers.
void announceRoom();

// Lets the next audience list place every user again.
void forgetPlacedUsers();

// A few minutes of a room's public chat, and a private conversation.
void writePublicChat(ChatWidget* chat);
void writePrivateChat(ChatWidget* chat);

// The gifts sent to the anchor and a noble rank bought, in the gift area.
void writeGiftMessages(CGiftWebWidget* area);

} // namespace gallery_sample
