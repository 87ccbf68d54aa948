#pragma once

// A receiver with a few of the room data manager's request slots, to test
// the by-name connections without the real slots.

#include <QObject>
#include <QStringList>

class CoreSlotReceiver : public QObject
{
    Q_OBJECT

public:
    QStringList calls;

public slots:
    void _SendMsg_EnterChannelRequest(qulonglong channelId, qulonglong userId)
    {
        calls << QStringLiteral("enter %1 %2").arg(channelId).arg(userId);
    }
    void _SendMsg_GetCarConfigRequest() { calls << QStringLiteral("cars"); }
    void _SendMsg_GetChannelWriteLimit() { calls << QStringLiteral("write limit"); }
    void GetVideoBackpic(qlonglong channelId)
    {
        calls << QStringLiteral("backgrounds %1").arg(channelId);
    }
};
