/*
 * Derives the grid cell names from the emoticon names on first use, then serves them from that one
 * list.
 */
#include "EmotionCellNames.h"

#include "ChatEmotion.h"

const QStringList& emotionCellNames()
{
    static const QStringList list = [] {
        QStringList names;
        const QStringList& plain = ChatEmotion::names();
        for (int i = 0; i < plain.size(); ++i) {
            const int number = i + 1;
            const bool bare = number == 1 || number == 5 || number == 53 || number == 60;
            names.append(bare ? plain.at(i) : QLatin1Char(' ') + plain.at(i));
        }
        return names;
    }();
    return list;
}

QString emotionCellName(int index)
{
    const QStringList& names = emotionCellNames();
    // The remainder wraps the index: with 60 names, cell 60 gets name 0 again. A negative index
    // gives an empty name.
    return index >= 0 ? names.at(index % names.size()) : QString();
}
