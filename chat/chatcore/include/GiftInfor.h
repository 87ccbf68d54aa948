#pragma once

#include <QString>

// One gift as the picture cells carry it: nine texts and an integer. ChatCore
// only stores it in a cell; the gift widgets give the fields their meaning.
struct GiftInfor
{
    static constexpr int kTextCount = 9;

    QString animationPath; // [0] the gift's animation file
    QString picturePath;   // [1] the gift's picture file
    QString giftId;        // [2] the gift id in decimal
    QString name;          // [3] the gift's name
    QString firstPrice;    // [4]
    QString secondPrice;   // [5]
    QString remark;        // [6]
    QString effectCount;   // [7] pieces that, sent at once, trigger the effect
    QString effectLevel;   // [8] that effect's level (or its name)
    int extra = 0;         // free for the owner

    // The text at a position 0..8 (as the gift widgets number them); an empty
    // text for any other position.
    QString text(int index) const
    {
        switch (index) {
        case 0:
            return animationPath;
        case 1:
            return picturePath;
        case 2:
            return giftId;
        case 3:
            return name;
        case 4:
            return firstPrice;
        case 5:
            return secondPrice;
        case 6:
            return remark;
        case 7:
            return effectCount;
        case 8:
            return effectLevel;
        default:
            return {};
        }
    }
};
