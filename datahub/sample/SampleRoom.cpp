/*
 * Puts one gift and a run of viewers straight into the room data manager's maps, so a room window
 * has content without any server answer; fill stores the data silently, and announce sends the
 * gift signal afterwards.
 */
#include "SampleRoom.h"

#include "DataIntActGlobalSignal.h"
#include "ShowDataManager.h"
#include "show/ShowDataManagerLocks.h"

#include <QColor>
#include <QImage>
#include <QMutexLocker>

namespace sampleroom {

QString viewerName(int index)
{
    return QStringLiteral("viewer%1").arg(index);
}

void fill(const QString& folder)
{
    ShowDataManager* data = ShowDataManager::instance();
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    const QString path = folder + QStringLiteral("/gift.png");
    picture.save(path);
    GIFT_INFO gift;
    gift.m_nGiftId = kGiftId;
    gift.m_nOrder = 1;
    gift.m_strPicGifPath = path;
    gift.m_strPicPath = path;
    {
        // Only the insert runs under the lock; drawing and saving the picture happen before it.
        QMutexLocker lock(&ShowDataManagerLocks::giftMap(data));
        data->m_giftMap.insert(kGiftId, gift);
    }
    for (int i = 0; i < kViewerCount; ++i) {
        SHOW_USER_INFO user;
        user.m_nUserID = kFirstViewerId + static_cast<quint64>(i);
        user.m_strNickName = viewerName(i);
        // Cycles through levels 0 to 7: viewer 7 gets 7, viewer 8 starts again at 0.
        user.m_nNobleLevel = i % 8;
        QMutexLocker lock(&data->m_onlineUserMutex);
        data->m_userInfoMap.insert(user.m_nUserID, user);
    }
}

void announce()
{
    DataIntActGlobalSignal::instance()->UpDataUI_GetGift();
}

} // namespace sampleroom
