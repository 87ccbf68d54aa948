// The data library's records: defaults, InitData (what it resets and what
// it keeps), Copy, copies of lists and maps, and meta-type registration.

#include "DataHubRecords.h"
#include "HubNetworkRecords.h"

#include <QImage>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Every field of a SHOW_USER_INFO set to a value other than its default.
SHOW_USER_INFO filledShowUser(int seed)
{
    // The seed goes into most of the fields, so two records filled with different seeds can be
    // told apart: seed 3 gives user ID 1003 and "nick-3", seed 4 gives 1004 and "nick-4". A few
    // fields, such as m_nSex or m_nNobleLevel, hold the same value for any seed and only tell a
    // filled record from a default one. A new field of the record belongs here too, with a value
    // that differs from its default, or the reset and keep checks below cannot see it.
    SHOW_USER_INFO user;
    // The sum is an int and is narrowed to 16 bits by hand. Adding 1 keeps the value away from the
    // default 0 even for seed 0.
    user.m_nUserType = static_cast<qint16>(seed + 1);
    user.m_strExtra1 = QStringLiteral("extra1-%1").arg(seed);
    user.m_nUserID = 1000 + seed;
    user.m_nLumonum = 2000 + seed;
    user.m_strNickName = QStringLiteral("nick-%1").arg(seed);
    user.m_strUserName = QStringLiteral("account-%1").arg(seed);
    user.m_strSign = QStringLiteral("sign-%1").arg(seed);
    user.m_nSex = 1;
    user.m_strHeadPicId = QStringLiteral("head-%1").arg(seed);
    user.m_strExtra2 = QStringLiteral("extra2-%1").arg(seed);
    user.m_strExtra3 = QStringLiteral("extra3-%1").arg(seed);
    user.m_strExtra4 = QStringLiteral("extra4-%1").arg(seed);
    user.m_nExtra1 = 11 + seed;
    user.m_nPlatformType = 3;
    user.m_nLevel = 15 + seed;
    user.m_nExtra2 = 16 + seed;
    user.m_nVipLevel = 17 + seed;
    user.m_nExtra3 = 18 + seed;
    user.m_nVestLevel = 5;
    user.m_strSmallLogo = QStringLiteral("small-%1").arg(seed);
    user.m_strLogo = QStringLiteral("logo-%1").arg(seed);
    user.m_strBigLogo = QStringLiteral("big-%1").arg(seed);
    user.m_strOpenBuss = QStringLiteral("open-%1").arg(seed);
    // A pixmap made from an image gets a cache key of its own, while copies of that pixmap share
    // the key. The tests rely on this to tell a kept picture from a replaced one without comparing
    // pixels.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(seed);
    user.m_headPixmap = QPixmap::fromImage(image);
    user.m_nRoomValue1 = 21 + seed;
    user.m_nGovernmentLevel = 7;
    user.m_nNobleLevel = 6;
    user.m_nRoomValue2 = 22 + seed;
    user.m_nRoomValue3 = 23 + seed;
    user.m_nRoomValue4 = 24 + seed;
    user.m_nRoomValue5 = 1;
    user.m_listRoomTexts = {QStringLiteral("a-%1.png").arg(seed), QStringLiteral("b-%1.png").arg(seed)};
    user.m_strCarId = QStringLiteral("car-%1").arg(seed);
    user.m_nCarTypeId = 30 + seed;
    user.m_nAnchorLevel = 31 + seed;
    // Must not be 1: that is this field's default, and a reset back to it would go unnoticed.
    user.m_nAnchorType = 3;
    user.m_bRowMade = true;
    user.m_nTalkType = 2;
    return user;
}

// Shared by the USER_INFO and the SHOW_USER_INFO test; a SHOW_USER_INFO binds to the base
// reference, so just its user part is looked at. The second argument has to be a copy taken before
// InitData ran, because the reset works in place. The expectations do not stop at the first
// failure, so one run shows each field that went wrong.
void expectUserInfoResetKept(const USER_INFO& user, const USER_INFO& before)
{
    // Reset by USER_INFO::InitData.
    EXPECT_EQ(user.m_nUserID, 0);
    EXPECT_TRUE(user.m_strNickName.isEmpty());
    EXPECT_TRUE(user.m_strSign.isEmpty());
    EXPECT_TRUE(user.m_strExtra4.isEmpty());
    EXPECT_EQ(user.m_nLevel, 0);
    EXPECT_EQ(user.m_nExtra2, 0);
    EXPECT_EQ(user.m_nVipLevel, 0);
    EXPECT_EQ(user.m_nExtra3, 0);
    EXPECT_EQ(user.m_nVestLevel, 0);
    EXPECT_TRUE(user.m_strSmallLogo.isEmpty());
    EXPECT_TRUE(user.m_strLogo.isEmpty());
    EXPECT_TRUE(user.m_strBigLogo.isEmpty());
    EXPECT_TRUE(user.m_strOpenBuss.isEmpty());
    // Kept.
    EXPECT_EQ(user.m_nUserType, before.m_nUserType);
    EXPECT_EQ(user.m_strExtra1, before.m_strExtra1);
    EXPECT_EQ(user.m_nLumonum, before.m_nLumonum);
    EXPECT_EQ(user.m_strUserName, before.m_strUserName);
    EXPECT_EQ(user.m_nSex, before.m_nSex);
    EXPECT_EQ(user.m_strHeadPicId, before.m_strHeadPicId);
    EXPECT_EQ(user.m_strExtra2, before.m_strExtra2);
    EXPECT_EQ(user.m_strExtra3, before.m_strExtra3);
    EXPECT_EQ(user.m_nExtra1, before.m_nExtra1);
    EXPECT_EQ(user.m_nPlatformType, before.m_nPlatformType);
    // QPixmap has no comparison of its own. Equal cache keys mean that both records still refer to
    // the same picture data.
    EXPECT_EQ(user.m_headPixmap.cacheKey(), before.m_headPixmap.cacheKey());
}

TEST(RecordsTest, DefaultRoomUserHasAnchorTypeOneAndNothingElse)
{
    // Nothing is assigned after construction, so the checks see what the record's own
    // initialisation leaves. A number left uninitialised could hold anything and would fail the
    // loop below sooner or later, not reliably.
    const SHOW_USER_INFO user;
    EXPECT_EQ(user.m_nAnchorType, 1);
    // The numbers have different integer types and are widened to qint64 to be checked in one
    // loop. A braced list refuses narrowing conversions, which is why m_nCarTypeId carries an
    // explicit cast. m_nAnchorType stays out of the list since its default is 1.
    const qint64 numbers[] = {user.m_nUserType,    user.m_nUserID,      user.m_nLumonum,
                              user.m_nSex,         user.m_nExtra1,      user.m_nPlatformType,
                              user.m_nLevel,       user.m_nExtra2,      user.m_nVipLevel,
                              user.m_nExtra3,      user.m_nVestLevel,   user.m_nRoomValue1,
                              user.m_nGovernmentLevel, user.m_nNobleLevel, user.m_nRoomValue2,
                              user.m_nRoomValue3,  user.m_nRoomValue4,  user.m_nRoomValue5,
                              static_cast<qint64>(user.m_nCarTypeId), user.m_nAnchorLevel,
                              user.m_nTalkType};
    for (qint64 number : numbers) {
        EXPECT_EQ(number, 0);
    }
    EXPECT_FALSE(user.m_bRowMade);
    EXPECT_TRUE(user.m_listRoomTexts.isEmpty());
    EXPECT_TRUE(user.m_headPixmap.isNull());
    EXPECT_TRUE(user.m_strUserName.isEmpty() && user.m_strCarId.isEmpty() &&
                user.m_strExtra3.isEmpty());
}

TEST(RecordsTest, UserInfoInitDataResetsOnlyItsFields)
{
    SHOW_USER_INFO filled = filledShowUser(1);
    // Slicing is intended here: the object becomes a true USER_INFO, so the call below runs the
    // reset of USER_INFO and not the wider one of SHOW_USER_INFO.
    USER_INFO user = filled; // the USER_INFO part alone
    const USER_INFO before = user;
    user.InitData();
    expectUserInfoResetKept(user, before);
}

// The reset of a room user covers the user part and the room's numbers but leaves the pictures and
// the car alone. Code that reuses a record after InitData therefore still finds the former user's
// room texts and car in it until they are overwritten.
TEST(RecordsTest, RoomUserInitDataKeepsPicturesAndCar)
{
    SHOW_USER_INFO user = filledShowUser(2);
    const SHOW_USER_INFO before = user;
    user.InitData();
    // The derived InitData has to give the same result for the user part as USER_INFO::InitData
    // does. ANCHOR_INFO differs in this; see its own test below.
    expectUserInfoResetKept(user, before);
    EXPECT_EQ(user.m_nRoomValue1, 0);
    EXPECT_EQ(user.m_nGovernmentLevel, 0);
    EXPECT_EQ(user.m_nNobleLevel, 0);
    EXPECT_EQ(user.m_nRoomValue2, 0);
    EXPECT_EQ(user.m_nRoomValue3, 0);
    EXPECT_EQ(user.m_nRoomValue4, 0);
    EXPECT_EQ(user.m_nRoomValue5, 0);
    EXPECT_EQ(user.m_nAnchorLevel, 0);
    // Reset means back to the default, which is 1 for this field: filledShowUser set 3, InitData
    // returns it to 1 and not to 0.
    EXPECT_EQ(user.m_nAnchorType, 1);
    EXPECT_FALSE(user.m_bRowMade);
    EXPECT_EQ(user.m_nTalkType, 0);
    // With seed 2 the kept values are "a-2.png" and "b-2.png", "car-2" and the car type 32.
    EXPECT_EQ(user.m_listRoomTexts, before.m_listRoomTexts);
    EXPECT_EQ(user.m_strCarId, before.m_strCarId);
    EXPECT_EQ(user.m_nCarTypeId, before.m_nCarTypeId);
}

// Copy is not an assignment: the target keeps its own account name and picture and takes the other
// checked fields from the source. Replacing a call of Copy by operator= would lose that
// difference.
TEST(RecordsTest, CopyKeepsTheAccountNameAndPicture)
{
    // Different seeds for target and source make the origin of a value visible: after Copy the
    // account name is still "account-3", while the user ID has gone from 1003 to 1004.
    SHOW_USER_INFO target = filledShowUser(3);
    // Copy changes the target in place, so the values it must keep are saved first.
    const SHOW_USER_INFO original = target;
    const SHOW_USER_INFO source = filledShowUser(4);

    target.Copy(source);

    EXPECT_EQ(target.m_strUserName, original.m_strUserName);
    // Both pictures were made by separate calls of filledShowUser, so their keys differ and an
    // overwritten picture would show up here.
    EXPECT_EQ(target.m_headPixmap.cacheKey(), original.m_headPixmap.cacheKey());
    EXPECT_EQ(target.m_nUserID, source.m_nUserID);
    EXPECT_EQ(target.m_strNickName, source.m_strNickName);
    EXPECT_EQ(target.m_strExtra3, source.m_strExtra3);
    EXPECT_EQ(target.m_strOpenBuss, source.m_strOpenBuss);
    EXPECT_EQ(target.m_nRoomValue1, source.m_nRoomValue1);
    // The list is replaced and not appended to: it holds "a-4.png" and "b-4.png" alone.
    EXPECT_EQ(target.m_listRoomTexts, source.m_listRoomTexts);
    EXPECT_EQ(target.m_strCarId, source.m_strCarId);
    EXPECT_EQ(target.m_nCarTypeId, source.m_nCarTypeId);
    EXPECT_EQ(target.m_nAnchorLevel, source.m_nAnchorLevel);
    EXPECT_EQ(target.m_nTalkType, source.m_nTalkType);
}

// The array may hold bytes that are no C string, so both the copy constructor and the assignment
// have to carry it at its full size. A copy made with strcpy would pass for plain text and fail
// here.
TEST(RecordsTest, AnchorCopiesCarryAllOfTheirArray)
{
    ANCHOR_INFO anchor;
    // The pattern runs from 1 to 251 and starts again: index 0 gets 1, index 250 gets 251, index
    // 251 gets 1. No byte is zero, so one that was not copied into a zeroed array stands out.
    for (int i = 0; i < ANCHOR_INFO::kAnchorDataSize; ++i) {
        anchor.m_szAnchorData[i] = static_cast<char>(i % 251 + 1);
    }
    // Index 10 ends the array for string functions, which would stop after the first ten bytes.
    anchor.m_szAnchorData[10] = '\0'; // bytes after a terminator travel too
    anchor.m_Anchor_id = 77;

    const ANCHOR_INFO copied(anchor);
    // Built first and assigned in a separate statement, so that operator= runs; with an
    // initialiser on this line the copy constructor would be tested twice.
    ANCHOR_INFO assigned;
    assigned = anchor;
    // The elements of the braced list must have one type for the loop to compile. The address of
    // the const copy is already a pointer to const, the other one is cast to match.
    for (const ANCHOR_INFO* copy : {&copied, static_cast<const ANCHOR_INFO*>(&assigned)}) {
        // memcmp looks at the whole array, past the zero at index 10, where a string comparison
        // would end.
        EXPECT_EQ(std::memcmp(copy->m_szAnchorData, anchor.m_szAnchorData,
                              sizeof(anchor.m_szAnchorData)),
                  0);
        EXPECT_EQ(copy->m_Anchor_id, 77);
    }
}

// ANCHOR_INFO::InitData does not hand the user part on to the reset of its base: the ID, the
// nickname and the VIP level survive, while some of the room's fields are cleared. Whoever reuses
// an anchor record must overwrite the user part or start from a new record.
TEST(RecordsTest, AnchorInitDataKeepsTheUserPartAndTheArray)
{
    ANCHOR_INFO anchor;
    // Assigning through a reference to the base replaces the inherited part alone; the anchor's
    // own fields are set one by one below.
    static_cast<SHOW_USER_INFO&>(anchor) = filledShowUser(5);
    anchor.m_Anchor_id = 1;
    anchor.m_strAnchorText = QStringLiteral("anchor");
    anchor.m_nAnchorValue1 = 2;
    anchor.m_nAnchorValue2 = 3;
    anchor.m_nAnchorValue3 = 4;
    anchor.m_nAnchorValue4 = 5;
    // The array needs room for eleven bytes here, ten characters and the terminator, since strcpy
    // checks no bounds.
    std::strcpy(anchor.m_szAnchorData, "header-pic");
    anchor.m_nAnchorValue5 = 6;
    anchor.m_nAnchorValue6 = 7;
    // Relies on the copy constructor, which the previous test covers, to save the state before the
    // reset.
    const ANCHOR_INFO before = anchor;

    anchor.InitData();

    // Reset.
    EXPECT_EQ(anchor.m_nGovernmentLevel, 0);
    EXPECT_EQ(anchor.m_nNobleLevel, 0);
    // With seed 5 these four were 27, 28, 29 and 1. They are positive, so a single one left out of
    // the reset would keep the sum above zero.
    EXPECT_EQ(anchor.m_nRoomValue2 + anchor.m_nRoomValue3 + anchor.m_nRoomValue4 +
                  anchor.m_nRoomValue5,
              0);
    EXPECT_EQ(anchor.m_nAnchorLevel, 0);
    // Back from 3 to the default 1, as in SHOW_USER_INFO::InitData.
    EXPECT_EQ(anchor.m_nAnchorType, 1);
    EXPECT_EQ(anchor.m_nTalkType, 0);
    EXPECT_EQ(anchor.m_Anchor_id, 0);
    EXPECT_TRUE(anchor.m_strAnchorText.isEmpty());
    EXPECT_EQ(anchor.m_nAnchorValue1, 0);
    // The four were 3, 4, 5 and 6 before, so their sum falls from 18 to 0.
    EXPECT_EQ(anchor.m_nAnchorValue2 + anchor.m_nAnchorValue3 + anchor.m_nAnchorValue4 +
                  anchor.m_nAnchorValue5,
              0);
    EXPECT_EQ(anchor.m_nAnchorValue6, 0);
    // Kept.
    EXPECT_EQ(anchor.m_nUserID, before.m_nUserID);
    EXPECT_EQ(anchor.m_strNickName, before.m_strNickName);
    EXPECT_EQ(anchor.m_nVipLevel, before.m_nVipLevel);
    EXPECT_EQ(anchor.m_strOpenBuss, before.m_strOpenBuss);
    // SHOW_USER_INFO::InitData clears m_nRoomValue1 and m_bRowMade; here they keep 26 and true.
    EXPECT_EQ(anchor.m_nRoomValue1, before.m_nRoomValue1);
    EXPECT_EQ(anchor.m_listRoomTexts, before.m_listRoomTexts);
    EXPECT_EQ(anchor.m_strCarId, before.m_strCarId);
    EXPECT_EQ(anchor.m_nCarTypeId, before.m_nCarTypeId);
    EXPECT_TRUE(anchor.m_bRowMade);
    // The reset leaves the old bytes in place, so a record that is filled again shows the former
    // content until the array is written.
    EXPECT_STREQ(anchor.m_szAnchorData, "header-pic");
}

TEST(RecordsTest, DefaultAnchorIsZeroWithAnchorTypeOne)
{
    const ANCHOR_INFO anchor;
    EXPECT_EQ(anchor.m_nAnchorType, 1);
    EXPECT_EQ(anchor.m_Anchor_id, 0);
    EXPECT_EQ(anchor.m_nAnchorValue6, 0);
    // The whole array has to be zero. A check for an empty string would look at the first byte and
    // miss leftovers behind it.
    const char zeros[ANCHOR_INFO::kAnchorDataSize] = {};
    EXPECT_EQ(std::memcmp(anchor.m_szAnchorData, zeros, sizeof(zeros)), 0);
}

// A new channel starts with 300 in m_nChannelValue and with its nested settings cleared as well;
// InitData has to lead back to the same values.
TEST(RecordsTest, DefaultChannelHoldsThreeHundredAndClearedSettings)
{
    const CHANNEL_INFO channel;
    EXPECT_EQ(channel.m_nChannelValue, 300);
    EXPECT_EQ(channel.m_nChannelID, 0u);
    EXPECT_EQ(channel.m_nOwnerID, 0u);
    EXPECT_FALSE(channel.m_bChannelFlag1 || channel.m_bChannelFlag2 || channel.m_bChannelFlag3);
    EXPECT_EQ(channel.m_channelSet.ChannelId, 0);
    EXPECT_TRUE(channel.m_channelSet.m_strSetJson.isEmpty());
    EXPECT_EQ(channel.m_channelSet.channelvisitorsendtextlength, 0);
}

// The reset is a partial one: what identifies and describes the channel goes, together with the
// nested settings, while the picture name, the icon, the level, the remark and the second text
// stay.
TEST(RecordsTest, ChannelInitDataKeepsPictureIconLevelAndRemark)
{
    CHANNEL_INFO channel;
    channel.m_nChannelID = 9;
    channel.m_strChannelName = QStringLiteral("name");
    channel.m_strIntroduce = QStringLiteral("intro");
    channel.m_strClassification = QStringLiteral("class");
    channel.m_nOnline = 12;
    channel.m_bChannelFlag1 = true;
    channel.m_strPicPath = QStringLiteral("./skin/image/p.png");
    channel.m_strPic = QStringLiteral("p.png");
    channel.m_nIconId = 4;
    channel.m_nVestLevel = 6;
    channel.m_strChannelText1 = QStringLiteral("t1");
    channel.m_bChannelFlag2 = true;
    channel.m_strRemark = QStringLiteral("remark");
    channel.m_strChannelText2 = QStringLiteral("{\"reply\":1}");
    channel.m_bChannelFlag3 = true;
    // Any value but 300 will do; it makes the return to the default visible.
    channel.m_nChannelValue = 5;
    channel.m_nOwnerID = 8;
    channel.m_channelSet.ChannelName = QStringLiteral("set");
    channel.m_channelSet.m_nSetOwnerID = 8;

    // The nested settings are reset along with the channel, so callers need no separate clear of
    // m_channelSet.
    channel.InitData();

    EXPECT_EQ(channel.m_nChannelID, 0u);
    EXPECT_TRUE(channel.m_strChannelName.isEmpty() && channel.m_strIntroduce.isEmpty() &&
                channel.m_strClassification.isEmpty() && channel.m_strPicPath.isEmpty() &&
                channel.m_strChannelText1.isEmpty());
    EXPECT_EQ(channel.m_nOnline, 0);
    EXPECT_FALSE(channel.m_bChannelFlag1 || channel.m_bChannelFlag2 || channel.m_bChannelFlag3);
    EXPECT_EQ(channel.m_nChannelValue, 300);
    EXPECT_EQ(channel.m_nOwnerID, 0u);
    EXPECT_TRUE(channel.m_channelSet.ChannelName.isEmpty());
    EXPECT_EQ(channel.m_channelSet.m_nSetOwnerID, 0);
    // Only the path of the picture is emptied above; its name "p.png" stays. After a reset the two
    // fields therefore no longer belong together.
    EXPECT_EQ(channel.m_strPic, QStringLiteral("p.png"));
    EXPECT_EQ(channel.m_nIconId, 4);
    // Kept here, although USER_INFO and CHANLLIST_INFO reset their fields of the same name.
    EXPECT_EQ(channel.m_nVestLevel, 6);
    EXPECT_EQ(channel.m_strRemark, QStringLiteral("remark"));
    EXPECT_EQ(channel.m_strChannelText2, QStringLiteral("{\"reply\":1}"));
}

// Both copy and clear have to reach each field of the settings. A field added to the record needs
// a line in this test as well, in the assignments and in both arrays.
TEST(RecordsTest, ChannelSettingsClearAndCopyCoverEveryField)
{
    ChannelInfoAndSet set;
    // The numeric fields get 1 to 12 in the order in which the arrays below read them, and each
    // text gets its own content, so that two fields swapped by copy are noticed and not just
    // forgotten ones.
    set.ChannelId = 1;
    set.ChannelName = QStringLiteral("n");
    set.ChannelType = 2;
    set.ChannelMicTime = 3;
    set.ChannelWelCome = QStringLiteral("w");
    set.HeaderPicId = QStringLiteral("h");
    set.channellimitchatspeedisclock = 4;
    set.channellimitchatspeedeffect = 5;
    set.channellimitchatspeedtime = 6;
    set.channelforbidvisitorfreemic = 7;
    set.channelforbidvisitorprivatechat = 8;
    set.channellimitmambertype = 9;
    set.channelvisitorsendtextlength = 10;
    set.channelforbidpower = 11;
    set.m_nSetOwnerID = 12;
    set.m_strSetJson = QStringLiteral("{}");

    ChannelInfoAndSet copy;
    // The object the call is made on is the one that is filled; the argument is the source.
    copy.copy(set);
    const int copiedNumbers[] = {copy.ChannelId, copy.ChannelType, copy.ChannelMicTime,
                                 copy.channellimitchatspeedisclock,
                                 copy.channellimitchatspeedeffect, copy.channellimitchatspeedtime,
                                 copy.channelforbidvisitorfreemic,
                                 copy.channelforbidvisitorprivatechat, copy.channellimitmambertype,
                                 copy.channelvisitorsendtextlength, copy.channelforbidpower,
                                 copy.m_nSetOwnerID};
    // Index and expected value go together: index 0 is ChannelId with 1, index 5 is
    // channellimitchatspeedtime with 6. The bound has to equal the number of entries in
    // copiedNumbers.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(copiedNumbers[i], i + 1);
    }
    // Joining the four texts checks them in one go: "n", "w", "h" and "{}" must each sit in its
    // own field to give "nwh{}".
    EXPECT_EQ(copy.ChannelName + copy.ChannelWelCome + copy.HeaderPicId + copy.m_strSetJson,
              QStringLiteral("nwh{}"));

    // Clears the object that was just shown to be filled, so the zeros below come from clear and
    // not from construction.
    copy.clear();
    // The values have to be read again: copiedNumbers holds copies of the numbers from before the
    // clear.
    const int clearedNumbers[] = {copy.ChannelId, copy.ChannelType, copy.ChannelMicTime,
                                  copy.channellimitchatspeedisclock,
                                  copy.channellimitchatspeedeffect, copy.channellimitchatspeedtime,
                                  copy.channelforbidvisitorfreemic,
                                  copy.channelforbidvisitorprivatechat, copy.channellimitmambertype,
                                  copy.channelvisitorsendtextlength, copy.channelforbidpower,
                                  copy.m_nSetOwnerID};
    for (int number : clearedNumbers) {
        EXPECT_EQ(number, 0);
    }
    EXPECT_TRUE((copy.ChannelName + copy.ChannelWelCome + copy.HeaderPicId + copy.m_strSetJson)
                    .isEmpty());
}

// The kept fields differ from those of CHANNEL_INFO: here the online count stays and the picture
// name is emptied, there it is the other way round. The two resets cannot stand in for each other.
TEST(RecordsTest, ChannelListEntryInitDataKeepsIconOnlineAndRemark)
{
    CHANLLIST_INFO entry;
    entry.m_nVestLevel = 1;
    entry.m_nChannelID = 2;
    entry.m_strChannelName = QStringLiteral("n");
    entry.m_strPic = QStringLiteral("p");
    entry.m_nIconId = 3;
    entry.m_nOnline = 4;
    entry.m_strRemark = QStringLiteral("r");
    entry.InitData();
    EXPECT_EQ(entry.m_nVestLevel, 0);
    EXPECT_EQ(entry.m_nChannelID, 0);
    EXPECT_TRUE(entry.m_strChannelName.isEmpty() && entry.m_strPic.isEmpty());
    EXPECT_EQ(entry.m_nIconId, 3);
    EXPECT_EQ(entry.m_nOnline, 4);
    EXPECT_EQ(entry.m_strRemark, QStringLiteral("r"));
}

// Qt's containers share their data between copies until one of them is written to. The test writes
// to the copy and makes sure that the original record, including the records inside its lists,
// does not change with it.
TEST(RecordsTest, CopiedListsAreIndependent)
{
    GIFT_INFO gift;
    GIFT_GROUP group;
    group.m_nId = 1;
    group.m_strName = QStringLiteral("flowers");
    gift.m_listGroup = {group};
    GIFT_EFFECT effect;
    effect.m_nEffectNum = 99;
    gift.m_listEffect = {effect};

    GIFT_INFO copy = gift;
    // Stops the test on an empty list, because first() must not be called on one.
    ASSERT_EQ(copy.m_listGroup.size(), 1);
    EXPECT_EQ(copy.m_listGroup.first().m_strName, QStringLiteral("flowers"));
    EXPECT_EQ(copy.m_listEffect.first().m_nEffectNum, 99);
    // One change to an existing element and one to the length: the copy then holds two groups, the
    // first named "changed", while the original still holds one named "flowers".
    copy.m_listGroup.first().m_strName = QStringLiteral("changed");
    copy.m_listGroup.append(group);
    EXPECT_EQ(gift.m_listGroup.size(), 1);
    EXPECT_EQ(gift.m_listGroup.first().m_strName, QStringLiteral("flowers"));

    // A class holds a list of its own type, so a copy has to be independent one level down too.
    PROGRAM_CLASS_INFO category;
    PROGRAM_CLASS_INFO sub;
    sub.m_strName = QStringLiteral("sub");
    category.m_listSubClass = {sub};
    PROGRAM_CLASS_INFO categoryCopy = category;
    categoryCopy.m_listSubClass.first().m_strName = QStringLiteral("other");
    EXPECT_EQ(category.m_listSubClass.first().m_strName, QStringLiteral("sub"));
}

// The records with maps are copied in both ways, the branch by its copy constructor and the group
// by assignment.
TEST(RecordsTest, CopiedMapsAreComplete)
{
    CROWD_INFO branch;
    branch.m_nCrowdId = 5;
    for (qint64 id : {11, 12, 13}) {
        FriendBaseInfo buddy;
        buddy.m_nUserID = id;
        std::strcpy(buddy.m_szNickName, "buddy");
        branch.m_mapFriend.insert(id, buddy);
    }
    const CROWD_INFO branchCopy = branch;
    // The keys are compared as a list, so their order counts: ascending, as a QMap delivers them.
    EXPECT_EQ(branchCopy.m_mapFriend.keys(), (QList<qint64>{11, 12, 13}));
    // For a missing key, value() returns a default record and not an error, so the text is
    // compared as well as the key.
    EXPECT_STREQ(branchCopy.m_mapFriend.value(12).m_szNickName, "buddy");

    GROUP_INFO group;
    group.m_nGroupId = 6;
    GroupMemberInfo member;
    member.m_nUserID = 21;
    member.m_nRole = 1;
    group.m_mapMember.insert(21, member);
    // Default construction followed by an assignment makes operator= do the work, over a map that
    // is empty at first.
    GROUP_INFO groupCopy;
    groupCopy = group;
    // Checked before value(), which would answer a missing member with a default one and blur the
    // reason for a failure.
    ASSERT_TRUE(groupCopy.m_mapMember.contains(21));
    EXPECT_EQ(groupCopy.m_mapMember.value(21).m_nRole, 1);
    EXPECT_EQ(groupCopy.m_nGroupId, 6);
}

// InitData empties who the friend is and leaves the level, the terminal type, the online state and
// the server address with its port as they were. A record reused for another friend still carries
// these until they are set.
TEST(RecordsTest, FriendInitDataKeepsLevelStateAndServer)
{
    FriendBaseInfo buddy;
    buddy.m_nUserID = 1;
    // The texts are fixed char arrays and strcpy checks no bounds, so each literal has to fit with
    // its terminator.
    std::strcpy(buddy.m_szNickName, "nick");
    std::strcpy(buddy.m_szAvatar, "avatar");
    std::strcpy(buddy.m_szRemark, "remark");
    std::strcpy(buddy.m_szSign, "sign");
    buddy.m_nLevel = 3;
    buddy.m_nTerminalType = 4;
    buddy.m_nOnlineState = 5;
    std::strcpy(buddy.m_szMtsAddress, "10.0.0.1");
    buddy.m_nMtsPort = 7000;
    buddy.InitData();
    EXPECT_EQ(buddy.m_nUserID, 0);
    EXPECT_STREQ(buddy.m_szNickName, "");
    EXPECT_STREQ(buddy.m_szAvatar, "");
    EXPECT_STREQ(buddy.m_szRemark, "");
    EXPECT_STREQ(buddy.m_szSign, "");
    EXPECT_EQ(buddy.m_nLevel, 3u);
    EXPECT_EQ(buddy.m_nTerminalType, 4u);
    EXPECT_EQ(buddy.m_nOnlineState, 5);
    EXPECT_STREQ(buddy.m_szMtsAddress, "10.0.0.1");
    EXPECT_EQ(buddy.m_nMtsPort, 7000u);
}

// Records that are declared and never filled must already hold usable values. Most numbers start
// at 0; the exceptions are m_bInstall, which starts as true, and the anchor type, which starts at
// 1.
TEST(RecordsTest, SmallRecordDefaults)
{
    const MicUserList queue;
    EXPECT_EQ(queue.m_nChannelID, 0u);
    EXPECT_TRUE(queue.m_listMicUser.isEmpty());
    const CARCONFIG car;
    EXPECT_EQ(car.m_nCarId, 0);
    EXPECT_EQ(car.m_nType, 0);
    const UpdateInfoDef update;
    EXPECT_TRUE(update.m_bInstall);
    EXPECT_FALSE(update.m_bMandatory);
    EXPECT_FALSE(update.m_bResult);
    const RECV_GIFT_INFO_CONTINUE combo;
    EXPECT_EQ(combo.m_nSendUserID + combo.m_nGiftId + combo.m_nStarBg + combo.m_nCount +
                  combo.m_nContinueState,
              0u);
    EXPECT_TRUE(combo.m_strGiftPath.isEmpty());
    const SUPPORTGRP_INFO member;
    EXPECT_EQ(member.m_nIntimateValue + member.m_nIntimateLevel, 0);
    // The same default of 1 as in SHOW_USER_INFO and ANCHOR_INFO.
    EXPECT_EQ(member.m_nAnchorType, 1);
    const CONTRIUSER_INFO rank;
    EXPECT_EQ(rank.m_nRankValue1 + rank.m_nRankValue2 + rank.m_nRankLevel, 0);
    const FriendBaseInfo buddy;
    EXPECT_EQ(buddy.m_nLevel + buddy.m_nMtsPort + buddy.m_nFriendValue, 0u);
    // Pins the memory layout of FriendBaseInfo1: a member added or resized, or other padding, can
    // change the size and fail here. This is a different type from FriendBaseInfo, whose defaults
    // are checked above.
    EXPECT_EQ(sizeof(FriendBaseInfo1), 784u);
}

// How far InitData goes differs from record to record: some are emptied in each field set here,
// some keep one value, and one keeps everything the test sets.
TEST(RecordsTest, InitDataOfTheSmallRecords)
{
    PRICHATUSER_INFO partner;
    partner.m_nUserID = 1;
    partner.m_strPartnerText = QStringLiteral("t");
    partner.m_strMtsAddress = QStringLiteral("10.0.0.2");
    partner.m_nMtsPort = 9;
    partner.InitData();
    EXPECT_EQ(partner.m_nUserID, 0);
    EXPECT_TRUE(partner.m_strPartnerText.isEmpty() && partner.m_strMtsAddress.isEmpty());
    EXPECT_EQ(partner.m_nMtsPort, 0);

    StuLiveInfo live;
    live.m_nValue1 = 1;
    live.m_nValue2 = 2;
    live.m_nValue3 = 3;
    live.m_nValue4 = 4;
    live.InitData();
    // The first three values were 1, 2 and 3, so one that was not reset would keep the sum above
    // zero. The fourth is left alone.
    EXPECT_EQ(live.m_nValue1 + live.m_nValue2 + live.m_nValue3, 0);
    EXPECT_EQ(live.m_nValue4, 4);

    StuSendLogout logout;
    logout.m_nValue4 = 8;
    logout.m_nValue1 = 5;
    logout.InitData();
    EXPECT_EQ(logout.m_nValue1, 0);
    // As with StuLiveInfo, m_nValue4 outlives the reset.
    EXPECT_EQ(logout.m_nValue4, 8);

    StuSendFrdVerRes answer;
    answer.m_nValue1 = 3;
    answer.m_strText2 = QStringLiteral("kept");
    // For this record the call leaves both fields set above unchanged, so it cannot be used to
    // empty an answer before the next use.
    answer.InitData();
    EXPECT_EQ(answer.m_nValue1, 3);
    EXPECT_EQ(answer.m_strText2, QStringLiteral("kept"));

    StuRevFriendList list;
    list.m_nValue1 = 1;
    list.m_strText4 = QStringLiteral("x");
    list.m_nValue5 = 5;
    list.InitData();
    EXPECT_EQ(list.m_nValue1, 0);
    EXPECT_TRUE(list.m_strText4.isEmpty());
    EXPECT_EQ(list.m_nValue5, 0);

    QLoginDef login;
    login.m_strLoginText3 = QStringLiteral("x");
    login.m_nLoginValue4 = 4;
    login.InitData();
    EXPECT_TRUE(login.m_strLoginText3.isEmpty());
    EXPECT_EQ(login.m_nLoginValue4, 0);
}

// Qt looks up the argument types of queued signals by name at run time. A record that is not
// registered under the spelling used in the signal compiles but is not delivered across threads.
TEST(RecordsTest, SignalRecordsAreKnownByName)
{
    // Has to come before the lookups, which find only names that are already registered.
    registerDataHubMetaTypes();
    // Names are compared as text, so aliases such as "uint64" and pointer types with their "*" are
    // entries of their own; registering the record does not cover its pointer.
    const char* const names[] = {
        "USER_INFO", "SHOW_USER_INFO", "ANCHOR_INFO", "USER_TEMPINFO", "CHANNEL_INFO",
        "VIDEOBACKGROUND", "RECV_GIFT_INFO_CONTINUE", "MicUserList", "MicControlMenu",
        "SetBroadcastRequest", "NobleLel", "ManagerLevel_e", "GenderType", "uint64", "uint32",
        "LiveStartedNotify_s", "ControlMenuMicRequest_s", "RecvMsgRequest_t",
        "RecvGroupMsgRequest_t", "JoinGroupResponse_t", "HistoryMessageResponse_t",
        "HistoryMessageResponse_t*", "GetGroupManagerListResponse_t*",
        "FriendVerificationResponse_t", "StuLiveInfo", "UpdateInfoDef"};
    // The trace adds the name to a failure message, which would otherwise show just the type
    // number.
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType);
    }
    // A record survives a copy through the meta-type system.
    USER_TEMPINFO profile;
    // Text outside ASCII shows that the string comes back from the QVariant unchanged.
    profile.nickName = QStringLiteral("昵称");
    profile.openbuss = QStringLiteral("1");
    const QVariant carried = QVariant::fromValue(profile);
    EXPECT_EQ(carried.value<USER_TEMPINFO>().nickName, QStringLiteral("昵称"));
    EXPECT_EQ(carried.value<USER_TEMPINFO>().openbuss, QStringLiteral("1"));
}

} // namespace
