/*
 * Stands in for the service with one invented room: constant tables of people, gifts and visited
 * rooms are turned into records in the shared ShowDataManager, each store made under the mutex
 * that goes with it. The picture and clip files are written to a folder, and fillRoom must get
 * that same folder, since it stores the paths of the covers there. Windows learn of the data only
 * through announceRoom, so the order is the text mark, files, room data, windows, announcement,
 * and last the chat and gift lines, which go straight into the widgets. Text meant to look as if
 * it came from outside passes through outside(), which puts the mark before it.
 */
#include "GallerySample.h"

#include "ChatWidget.h"
#include "DataIntActGlobalSignal.h"
#include "HttpReqAndRes.h"
#include "ShowDataManager.h"
#include "giftarea/CGiftWebWidget.h"
#include "show/ShowDataManagerLocks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QMutexLocker>
#include <QPainter>

namespace gallery_sample {
namespace {

QString& outsideTextMark()
{
    // A function-local static is built on first use, so the mark can be set or read from other
    // static initialisers. Handing out a reference lets setOutsideTextMark change the one copy.
    static QString mark;
    return mark;
}

QString outside(const char* utf8)
{
    // The qualification is needed: from inside the unnamed namespace a plain outside() finds only
    // this overload, which hides the QString one and takes no QString.
    return gallery_sample::outside(QString::fromUtf8(utf8));
}

// The ids tie the tables, the microphone queue, the chat and the gift lines together. Gallery also
// names viewer 30002 by number as the private chat partner, so renumbering has to follow there.
constexpr quint64 kChannel = 1001;
constexpr qint64 kAnchor = 10001;
constexpr qint64 kOwn = 20001;

// Texts stay raw UTF-8 here and become QStrings in userOf, so a row picks up the mark in force
// when the room is filled, not the one at program start.
struct Person
{
    qint64 id;
    const char* name;
    int sex; // 1 male, 0 female
    int level;
    int vip;
    int noble;
    int vest; // manage level in the room
    const char* sign;
};

// The room's people, the anchor first and the own user second.
const Person kPeople[] = {
    {kAnchor, "夏天的风", 0, 32, 0, 0, 6, "每晚八点准时开播，不见不散"},
    {kOwn, "小鹿乱撞", 0, 12, 3, 0, 4, "今天也要开心鸭"},
    {30001, "星河滚烫", 1, 28, 5, 7, 5, "你是人间理想"},
    {30002, "南风知我意", 0, 22, 4, 5, 3, "吹梦到西洲"},
    {30003, "白日梦想家", 1, 20, 3, 4, 2, "做自己的光"},
    {30004, "山川湖海", 1, 18, 3, 3, 1, "山川湖海，皆是归途"},
    {30005, "月亮不睡我不睡", 0, 15, 2, 2, 1, "熬夜冠军"},
    {30006, "一只小团子", 0, 13, 2, 1, 1, "软糯糯的团子"},
    {30007, "追光者", 1, 11, 1, 0, 1, "追着光，靠近光"},
    {30008, "甜心小怪兽", 0, 9, 1, 0, 0, "嗷呜"},
    {30009, "清风徐来", 1, 7, 0, 0, 0, "水波不兴"},
    {30010, "橘子汽水", 0, 5, 0, 0, 0, "夏天的味道"},
    {30011, "快乐星球", 1, 4, 0, 0, 0, "什么是快乐星球"},
    {30012, "游客8848", 1, 1, 0, 0, 0, ""},
};

// Everything not in the row is derived from the id: 30001 gives the number 30001 and the user name
// "user30001", while kAnchor alone gets anchor type 2, anchor level 16 and talk type 2. Only the
// nickname and the sign carry the outside mark.
SHOW_USER_INFO userOf(const Person& p)
{
    SHOW_USER_INFO user;
    user.m_nUserID = p.id;
    user.m_nLumonum = p.id;
    user.m_strNickName = outside(p.name);
    user.m_strUserName = QStringLiteral("user%1").arg(p.id);
    user.m_strSign = outside(p.sign);
    user.m_nSex = p.sex;
    user.m_nLevel = p.level;
    user.m_nVipLevel = p.vip;
    user.m_nNobleLevel = p.noble;
    user.m_nVestLevel = p.vest;
    user.m_nAnchorType = p.id == kAnchor ? 2 : 1;
    user.m_nAnchorLevel = p.id == kAnchor ? 16 : 0;
    user.m_nTalkType = p.id == kAnchor ? 2 : 0;
    return user;
}

// Skin files are looked up beside the executable, not in the sample folder: "gift/rose.png"
// becomes <application folder>/skin/gift/rose.png.
QString skinPath(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("skin/") + name);
}

// The picture is a bare base name from which fillGifts forms three files: "rose" gives rose.png,
// rose.gif and rose_sel.png.
struct Gift
{
    int id;
    const char* picture; // skin/gift/<picture>.png
    const char* name;
    const char* desc;
    int price;
    int type; // 1 common, 2 luxury
};

// Row order becomes the gifts' display order. The ids are used by writeGiftMessages, so a gift
// named there has to stay in this table.
const Gift kGifts[] = {
    {1, "rose", "玫瑰", "一朵玫瑰，送给最美的你", 1, 1},
    {2, "heart", "爱心", "比心，爱你哟", 2, 1},
    {3, "lollipop", "棒棒糖", "甜甜的棒棒糖", 2, 1},
    {4, "kiss", "么么哒", "么么哒", 5, 1},
    {5, "icecream", "冰淇淋", "夏日冰爽", 5, 1},
    {6, "cake", "蛋糕", "生日快乐", 10, 1},
    {7, "microphone", "麦克风", "唱得真好听", 20, 1},
    {8, "fireworks", "烟花", "为你绽放", 50, 2},
    {9, "ring", "钻戒", "嫁给我吧", 100, 2},
    {10, "crown", "皇冠", "你就是女王", 200, 2},
    {11, "car", "跑车", "豪华跑车，全场飘移", 500, 2},
    {12, "rocket", "火箭", "一飞冲天", 1000, 2},
};

// Builds the whole catalogue in a local map and takes the lock just for the final assignment, so a
// reader sees the old catalogue or the complete new one.
void fillGifts(ShowDataManager& data)
{
    QMap<int, GIFT_INFO> gifts;
    GIFT_GROUP hot;
    hot.m_nId = 1;
    hot.m_nCounts = 3;
    hot.m_strName = outside("热门");
    hot.m_strDesc = outside("大家都在送");
    GIFT_EFFECT ten;
    ten.m_nEffectNum = 10;
    ten.m_strEffectName = outside("十全十美");
    GIFT_EFFECT ninetyNine;
    ninetyNine.m_nEffectNum = 99;
    ninetyNine.m_strEffectName = outside("长长久久");
    int order = 1;
    for (const Gift& g : kGifts) {
        GIFT_INFO gift;
        gift.m_nGiftId = g.id;
        gift.m_strPid = QStringLiteral("p-%1").arg(QString::fromLatin1(g.picture));
        gift.m_nOrder = order;
        gift.m_strLmoney = QString::number(g.price);
        // The ticket price is ten times the money price: the cake at 10 gets "10" and "100".
        gift.m_strLticket = QString::number(g.price * 10);
        const QString base = QStringLiteral("gift/") + QString::fromLatin1(g.picture);
        gift.m_strPic = base + QStringLiteral(".png");
        gift.m_strPicGif = base + QStringLiteral(".gif");
        gift.m_strSelectpic = base + QStringLiteral("_sel.png");
        gift.m_strPicPath = skinPath(gift.m_strPic);
        gift.m_strPicGifPath = skinPath(gift.m_strPicGif);
        gift.m_strSelectpicPath = skinPath(gift.m_strSelectpic);
        gift.m_nStype = g.type;
        gift.m_strName = outside(g.name);
        gift.m_strDesc = outside(g.desc);
        gift.m_nGiftValue = g.price;
        gift.m_listGroup.append(hot);
        gift.m_listEffect = {ten, ninetyNine};
        // The key is the running order from 1, not the gift id. The two agree only because the
        // table's ids also run from 1 without gaps.
        gifts.insert(order++, gift);
    }
    QMutexLocker lock(&ShowDataManagerLocks::giftMap(data));
    data.m_giftMap = gifts;
}

void fillCars(ShowDataManager& data)
{
    const struct
    {
        int id;
        const char* name;
    } cars[] = {{1, "玫瑰超跑"}, {2, "紫色梦幻"}, {3, "黄金座驾"}};
    QMap<int, CARCONFIG> config;
    for (const auto& c : cars) {
        CARCONFIG car;
        car.m_nCarId = c.id;
        car.m_strCarName = outside(c.name);
        car.m_strCarImg = QStringLiteral("car/%1.png").arg(c.id);
        car.m_strCarImgPath = skinPath(car.m_strCarImg);
        config.insert(c.id, car);
    }
    {
        // The inner block releases this lock before the online-user mutex is taken below, so the
        // two are not held together here.
        QMutexLocker lock(&ShowDataManagerLocks::carConfig(data));
        data.m_carConfigMap = config;
    }
    QList<SHOW_USER_INFO> owners;
    // Rows 2 to 5 are the first four guests, past the anchor and the own user. i % 3 + 1 gives
    // them cars 3, 1, 2 and 3, which stays within the three configured ids.
    for (int i = 2; i < 6; ++i) {
        SHOW_USER_INFO owner = userOf(kPeople[i]);
        owner.m_nCarTypeId = static_cast<quint64>(i % 3 + 1);
        owner.m_strCarId = QString::number(owner.m_nCarTypeId);
        owners.append(owner);
    }
    QMutexLocker lock(&data.m_onlineUserMutex);
    data.m_carUserList = owners;
}

// The rooms the user visited lately, the sample's own room first.
struct Visit
{
    quint64 channel;
    const char* name;
    int hue; // of its cover's backdrop
    bool live;
    int online;
};

const Visit kVisits[] = {
    {kChannel, "星光大厅", 340, true, 5210},
    {1002, "午夜电台", 250, true, 1314},
    {1003, "元气早餐铺", 35, false, 0},
    {1004, "山野民谣", 150, false, 0},
};

// The players a report offers as evidence, with the hue of their backdrop:
// the people on the microphones.
const struct
{
    qint64 id;
    int hue;
} kReported[] = {{kAnchor, 340}, {30001, 200}, {30004, 95}};

// Shared by the writer of the covers and by fillRoom, so the stored paths match the files. With an
// empty folder the path is relative and no cover has been written for it.
QString coverPath(const QString& folder, quint64 channel)
{
    return QDir(folder).filePath(QStringLiteral("covers/%1.png").arg(channel));
}

// A still of someone before a camera, as a captured video frame or a room's
// cover shows one: head and shoulders before a backdrop of the given hue.
QImage stillOf(int hue, const QSize& size)
{
    // A new QImage has undefined pixels, so the backdrop has to cover the full rectangle before
    // anything else is drawn.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient backdrop(0, 0, 0, size.height());
    backdrop.setColorAt(0, QColor::fromHsv(hue, 60, 245));
    backdrop.setColorAt(1, QColor::fromHsv(hue, 150, 165));
    painter.fillRect(image.rect(), backdrop);
    // All parts scale with r. At 160x120, r is 20.4 and the head's centre is (80, 50.4); the
    // shoulders run from y 71.8 to 133, past the lower edge, so their bottom corners are cut off.
    const qreal r = qMin(size.width(), size.height()) * 0.17;
    const QPointF head(size.width() / 2.0, size.height() * 0.42);
    painter.setPen(Qt::NoPen);
    // The clothes take the opposite hue, wrapped to stay within 0 to 359: 340 gives 160. The
    // backdrop uses the hue unwrapped, so the tables must keep to that range.
    painter.setBrush(QColor::fromHsv((hue + 180) % 360, 110, 205));
    painter.drawRoundedRect(QRectF(head.x() - 2.2 * r, head.y() + 1.05 * r, 4.4 * r, 3 * r), r, r);
    painter.setBrush(QColor(0xF3, 0xD2, 0xC1));
    painter.drawEllipse(head, r, r * 1.1);
    // The hair: the top half of a slightly larger head.
    painter.setBrush(QColor(0x3A, 0x2A, 0x28));
    // Drawn last to lie over the head. Angles count in sixteenths of a degree from three o'clock,
    // so 180 * 16 is the upper half.
    const QRectF hair(head.x() - 1.08 * r, head.y() - 1.25 * r, 2.16 * r, 2.2 * r);
    painter.drawChord(hair, 0, 180 * 16);
    return image;
}

} // namespace

// Affects only texts made afterwards; those already stored keep their old prefix. Set it before
// the Gallery is constructed, as its constructor fills the room.
void setOutsideTextMark(const QString& mark)
{
    outsideTextMark() = mark;
}

QString outside(const QString& text)
{
    return outsideTextMark() + text;
}

void writeSampleFiles(const QString& folder)
{
    // Gallery passes an empty folder when its temporary directory could not be made. Returning
    // here keeps the files out of the working directory.
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    // Saving an image or opening a file does not create missing folders, so both must exist before
    // the loops.
    dir.mkpath(QStringLiteral("covers"));
    dir.mkpath(QStringLiteral("Report"));
    for (const Visit& visit : kVisits)
        stillOf(visit.hue, QSize(160, 120)).save(coverPath(folder, visit.channel));
    // Named as the media engine names them: "Report_<user>_picture.png" and
    // "Report_<user>_voice.mp3". The clip's sound does not matter here: the
    // dialog lists the clips and plays one only when it is clicked.
    for (const auto& player : kReported) {
        const QString prefix = dir.filePath(QStringLiteral("Report/Report_%1_").arg(player.id));
        stillOf(player.hue, QSize(320, 240)).save(prefix + QStringLiteral("picture.png"));
        QFile clip(prefix + QStringLiteral("voice.mp3"));
        // The length is given because the header contains zero bytes; without it the array would
        // end after the first four.
        if (clip.open(QIODevice::WriteOnly))
            clip.write(QByteArray("ID3\x03\x00\x00\x00\x00\x00\x00", 10));
    }
}

// Relies on the order of kPeople: index 0 is the anchor, 1 the own user, and guests follow from 2.
// Each block holds one mutex and releases it at its brace, so no lock order arises between them.
void fillRoom(const QString& folder)
{
    ShowDataManager* data = ShowDataManager::instance();
    if (!data) {
        return;
    }
    QList<SHOW_USER_INFO> users;
    for (const Person& p : kPeople) {
        users.append(userOf(p));
    }
    {
        QMutexLocker lock(&ShowDataManagerLocks::roomRecord(data));
        data->m_curUserInfo = users.at(1);
        data->m_curChannelInfo.m_nChannelID = kChannel;
        data->m_curChannelInfo.m_strChannelName = outside("星光大厅");
        data->m_curChannelInfo.m_nOnline = users.size();
        data->m_curChannelInfo.m_nVestLevel = users.at(1).m_nVestLevel;
        data->m_curChannelInfo.m_nOwnerID = static_cast<quint64>(kAnchor);
        // The cast assigns just the user part of the anchor's record; the anchor's own fields are
        // set one by one below.
        static_cast<SHOW_USER_INFO&>(data->m_curAnchorInfo) = users.at(0);
        data->m_curAnchorInfo.m_Anchor_id = kAnchor;
        data->m_curAnchorInfo.m_strAnchorText = users.at(0).m_strNickName;
        data->m_curAnchorInfo.m_nAnchorValue2 = 16;
        data->m_curAnchorInfo.m_nAnchorValue3 = 86400;
        data->m_curAnchorInfo.m_nAnchorValue4 = 13600;
        data->m_curAnchorInfo.m_nAnchorValue5 = 5210;
        data->m_curAnchorInfo.m_nAnchorValue6 = 128;
    }
    {
        QMutexLocker lock(&data->m_onlineUserMutex);
        data->m_ChannelUserList = users;
        data->m_userInfoMap.clear();
        data->m_nOnlineUserCount = users.size();
    }
    {
        QMutexLocker lock(&data->m_managerMutex);
        data->m_managerList.clear();
        for (const SHOW_USER_INFO& user : users) {
            // With the table's levels this picks four: the anchor (6), the own user (4), 30001 (5)
            // and 30002 (3).
            if (user.m_nVestLevel >= 3)
                data->m_managerList.append(user);
        }
    }
    {
        // The seats: the richest guests, nobles first.
        QMutexLocker lock(&data->m_vipUserMutex);
        // Nothing is sorted here; the guests' rows already stand by falling noble level.
        data->m_vipUserList = users.mid(2);
    }
    {
        QMutexLocker lock(&data->m_expendTopUserMutex);
        data->m_expendTopUserList.clear();
        const qint64 spent[] = {52000, 31400, 18800, 9900, 5200, 3300, 1314, 520, 99, 66};
        // Reads users 2 to 11, so the table needs at least twelve people. The amounts fall from
        // 52000 for 30001 to 66 for 30010, which makes list order the ranking.
        for (int i = 0; i < 10; ++i) {
            const SHOW_USER_INFO& user = users.at(2 + i);
            CONTRIUSER_INFO entry;
            static_cast<USER_INFO&>(entry) = user;
            entry.m_nRankValue1 = spent[i];
            entry.m_nRankLevel = user.m_nNobleLevel;
            data->m_expendTopUserList.append(entry);
        }
    }
    {
        QMutexLocker lock(&data->m_supportTeamMutex);
        data->m_supportTeamList.clear();
        const int intimacy[] = {9527, 6666, 5200, 3344, 1314, 888, 520, 66};
        for (int i = 0; i < 8; ++i) {
            SUPPORTGRP_INFO member;
            static_cast<SHOW_USER_INFO&>(member) = users.at(2 + i);
            member.m_nIntimateValue = intimacy[i];
            // Levels count down with the rank, from 8 for the first member to 1 for the eighth.
            member.m_nIntimateLevel = 8 - i;
            data->m_supportTeamList.append(member);
        }
    }
    {
        // Queue mode with the anchor on the first microphone.
        QMutexLocker lock(&data->m_micUserMutex);
        data->m_MicUserList.m_nChannelID = kChannel;
        data->m_MicUserList.m_listMicUser.clear();
        // Indices into kPeople, in queue order: the anchor, 30001, 30004, 30006 and the own user.
        // The anchor has to stay first to agree with the first-microphone and speaking ids set
        // below.
        for (int i : {0, 2, 5, 7, 1}) {
            const SHOW_USER_INFO& user = users.at(i);
            MicUserCell cell;
            cell.m_nUserID = static_cast<quint64>(user.m_nUserID);
            cell.m_nGender = user.m_nSex;
            cell.m_nManageLevel = user.m_nVestLevel;
            cell.m_strNickName = user.m_strNickName;
            cell.m_nLumonum = static_cast<quint64>(user.m_nLumonum);
            cell.m_nNobleLevel = user.m_nNobleLevel;
            cell.m_nAnchorType = user.m_nAnchorType;
            data->m_MicUserList.m_listMicUser.append(cell);
        }
        data->m_macStateInfo.m_nChannelID = kChannel;
        data->m_macStateInfo.m_nMicMode = 2;
        data->m_macStateInfo.m_nFirstMicUserId = static_cast<quint64>(kAnchor);
        data->m_macStateInfo.m_nAnchorUpMicTime = 300;
        data->m_macStateInfo.m_nAnchorRemainTime = 180;
        data->m_macStateInfo.m_speakUserIds = {static_cast<quint64>(kAnchor)};
    }
    // Called with no lock held, because both take their own; fillCars locks the online-user mutex
    // again.
    fillGifts(*data);
    fillCars(*data);
    QList<CHANNEL_INFO> visits;
    for (const Visit& visit : kVisits) {
        CHANNEL_INFO channel;
        channel.m_nChannelID = visit.channel;
        channel.m_strChannelName = outside(visit.name);
        channel.m_bChannelFlag1 = visit.live;
        channel.m_nOnline = visit.online;
        channel.m_strPicPath = coverPath(folder, visit.channel);
        visits.append(channel);
    }
    QMutexLocker lock(HttpReqAndRes::replyDataMutex());
    data->m_recordChannelList = visits;
}

// The signals carry at most a number, so fillRoom has to come first. The windows must exist too,
// as a signal reaches only receivers already connected. No data lock is held here, so slots run
// directly by these emits can take one.
void announceRoom()
{
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    if (!hub) {
        return;
    }
    emit hub->UpDataUI_GetChannelInfo_signle(static_cast<int>(kChannel));
    emit hub->UpDataUI_OnlineUserCount_signale();
    emit hub->UpDataUI_GetChannelManager_signle();
    emit hub->UpDataUI_GetVipTopUser_signle();
    emit hub->UpDataUI_GetExpendTopUser_signle(0);
    emit hub->UpDataUI_GetSupportTeams_signle();
    emit hub->UpDataUI_GetMicUserList_signle();
    emit hub->UpDateMicState();
    emit hub->UpDataUI_GetGift_signle();
    emit hub->UpDataUI_GetCarConfig_signle();
    emit hub->UpDataUI_GetVisitRecord_signle();
}

// Run before each audience list is filled: the row flag belongs to the shared user record, so one
// list's marks would otherwise make the next skip those users. The lock ends with the function,
// before the list reads the data.
void forgetPlacedUsers()
{
    ShowDataManager* data = ShowDataManager::instance();
    if (!data) {
        return;
    }
    QMutexLocker lock(&data->m_onlineUserMutex);
    for (SHOW_USER_INFO& user : data->m_ChannelUserList)
        user.m_bRowMade = false;
    data->m_nOnlineUserCount = data->m_ChannelUserList.size();
}

// Lines appear in table order and their senders are ids from kPeople. The anchor's thanks for the
// sports car fits writeGiftMessages, where 30001 sends gift 11.
void writePublicChat(ChatWidget* chat)
{
    const struct
    {
        qint64 sender;
        const char* text;
    } lines[] = {
        {30001, "主播晚上好！今天的妆好好看 [微笑]"},
        {kAnchor, "谢谢星河哥的跑车，爱你们～"},
        {30005, "来了来了，今天唱什么歌呀"},
        {30002, "点一首《晴天》可以吗"},
        {30008, "前排围观 [鼓掌]"},
        {kOwn, "主播加油！"},
        {30003, "这首歌太好听了，单曲循环"},
    };
    for (const auto& line : lines)
        chat->RecvPublicChatMsg(line.sender, outside(line.text));
    chat->PublicSendFlowerMessage(30006, kAnchor, 3);
}

void writePrivateChat(ChatWidget* chat)
{
    // Sender first, then receiver, so the two lines run in opposite directions. The partner is the
    // 30002 that Gallery chose for the private pane.
    chat->RecvPrivateChatMsg(30002, kOwn, outside("你好呀，一起给主播打榜吧"));
    chat->RecvPrivateChatMsg(kOwn, 30002, outside("好呀，我先送一个蛋糕"));
}

} // namespace gallery_sample

void gallery_sample::writeGiftMessages(CGiftWebWidget* area)
{
    struct Sent
    {
        qint64 sender;
        int gift;
        int count;
    };
    // Counts of 99 roses and 10 hearts meet the two effect numbers set in fillGifts, while the
    // others match neither.
    const Sent sent[] = {{30001, 11, 1}, {30002, 1, 99}, {30006, 2, 10}, {30003, 12, 1},
                         {30008, 5, 3}};
    for (const Sent& s : sent)
        area->slot_Giftrecv(s.sender, kAnchor, s.gift, s.count, false);
    // The room's invitation to open a noble title, among the lines.
    area->slot_OpenNobility();
    area->slot_NotifyGetNoble(30004, count_lvl);
    // Comes last so that it covers all the lines handed to the area above.
    area->flushPendingHtml();
}
