#include "RoomBench.h"

#include "ShowDataManager.h"
#include "show/ShowDataManagerLocks.h"

#include <QColor>
#include <QEventLoop>
#include <QImage>
#include <QMutexLocker>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace roombench {

std::vector<char*> prepare(int argc, char** argv, std::initializer_list<IntFlag> flags)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        bool taken = false;
        for (const IntFlag& flag : flags) {
            const std::size_t length = std::strlen(flag.prefix);
            if (std::strncmp(argv[i], flag.prefix, length) == 0) {
                *flag.value = std::max(1, std::atoi(argv[i] + length));
                taken = true;
                break;
            }
        }
        if (!taken) {
            rest.push_back(argv[i]);
        }
    }
    return rest;
}

void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString viewerName(int index)
{
    return QStringLiteral("viewer%1").arg(index);
}

void fillSampleRoom(const QString& folder)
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
        QMutexLocker lock(&ShowDataManagerLocks::giftMap(data));
        data->m_giftMap.insert(kGiftId, gift);
    }
    for (int i = 0; i < kViewerCount; ++i) {
        SHOW_USER_INFO user;
        user.m_nUserID = kFirstViewerId + static_cast<quint64>(i);
        user.m_strNickName = viewerName(i);
        user.m_nNobleLevel = i % 8;
        QMutexLocker lock(&data->m_onlineUserMutex);
        data->m_userInfoMap.insert(user.m_nUserID, user);
    }
}

} // namespace roombench
