#pragma once

#include <QString>
#include <Qt>

// The push-to-talk key: the key the room's key filter listens for (F2) and
// the key the tool bar names in "按住F2说话". The audio settings pop-up
// keeps a key of its own choosing, which changes neither.
namespace TalkKey {

constexpr int kKey = Qt::Key_F2;

inline QString name()
{
    return QStringLiteral("F2");
}

// "按住F2说话": what the tool bar shows while nobody holds the key.
inline QString holdText()
{
    return QStringLiteral("按住%1说话").arg(name());
}

} // namespace TalkKey
