// A queued room callback owns deep copies of everything its record points
// to, and frees them exactly once.

#include "CallbackData.h"
#include "show/ShowCallbackTypes.h"
#include "CallbackDataTestAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using showcallback::callbackTypeInfo;
using showcallback::CallbackTypeInfo;
using showcallback::Piece;
using showcallback::PieceKind;
using showcallback::detail::liveHeapCopies;
using showcallback::detail::makeCallbackDataRaw;

// Goes through memcpy because a record's offset need not be aligned for T, and the area is raw
// bytes, not a T object.
template <typename T>
T readAt(const unsigned char* area, std::size_t offset)
{
    T value;
    std::memcpy(&value, area + offset, sizeof(T));
    return value;
}

// Callers spell out T because it decides how many bytes are written: a plain 3 would be deduced as
// int, and the address of a buffer must go in as a const char*.
template <typename T>
void writeAt(unsigned char* area, std::size_t offset, T value)
{
    std::memcpy(area + offset, &value, sizeof(T));
}

// Lists the pointer members a type really has, none to two, always first before second.
// makeSource() adds its buffers in this order, so buffers[i] belongs to pieces[i]. The results
// point into info, which must outlive them; the loop runs over addresses so that no Piece is
// copied.
std::vector<const Piece*> piecesOf(const CallbackTypeInfo& info)
{
    std::vector<const Piece*> pieces;
    for (const Piece* piece : {&info.pieces.first, &info.pieces.second}) {
        if (piece->kind != PieceKind::None) {
            pieces.push_back(piece);
        }
    }
    return pieces;
}

// A record of a type filled with a byte pattern, whose pointer members point
// to source buffers owned by the fixture (three list entries, or a text of
// ten bytes).
struct SourceRecord
{
    // Holds raw addresses of the characters in buffers. Moving the struct keeps them valid, as the
    // vector hands over its block; a copy would still point into the old one.
    std::vector<unsigned char> bytes;
    std::vector<std::string> buffers;
};

SourceRecord makeSource(const CallbackTypeInfo& info)
{
    SourceRecord source;
    source.bytes.resize(info.recordSize);
    for (std::size_t i = 0; i < source.bytes.size(); ++i) {
        // Gives values from 0x40 to 0x71 and then starts again (i = 49 gives 0x71, i = 50 gives
        // 0x40). None is zero, so copied bytes stand out from the zeroed rest of the record area.
        source.bytes[i] = static_cast<unsigned char>(0x40 + i % 50);
    }
    // Room for both pieces up front: a short string may keep its characters inside the string
    // object, so a reallocation at the second push_back would leave the first pointer dangling.
    source.buffers.reserve(2);
    for (const Piece* piece : piecesOf(info)) {
        if (piece->kind == PieceKind::List) {
            std::string entries(3 * piece->elementSize, '\0');
            for (std::size_t i = 0; i < entries.size(); ++i) {
                // The type is mixed in so that the entries differ from type to type; for type 11
                // the first bytes are 11, 18 and 25.
                entries[i] = static_cast<char>(i * 7 + info.type);
            }
            source.buffers.push_back(entries);
            writeAt<std::uint32_t>(source.bytes.data(), piece->countOffset, 3);
        } else {
            source.buffers.push_back("text-" + std::to_string(info.type) + "-abc");
            // Only a Text has a length member to fill, without the NUL: 10 for "text-1-abc", 11
            // for "text-34-abc". The remaining kind gets just its pointer, and its end has to be
            // found by the NUL.
            if (piece->kind == PieceKind::Text) {
                writeAt<std::uint32_t>(source.bytes.data(), piece->countOffset,
                                       static_cast<std::uint32_t>(source.buffers.back().size()));
            }
        }
        writeAt<const char*>(source.bytes.data(), piece->pointerOffset,
                             source.buffers.back().data());
    }
    return source;
}

TEST(CoreCallbackDataTest, DefaultObjectIsEmpty)
{
    const CALLBACK_DATA data;
    EXPECT_EQ(data.type(), 0);
    EXPECT_EQ(data.error(), 0);
    EXPECT_STREQ(data.text(), "");
    for (std::size_t i = 0; i < CALLBACK_DATA::kRecordAreaSize; ++i) {
        // An ASSERT here stops at the first non-zero byte instead of reporting the whole area.
        ASSERT_EQ(CallbackDataTestAccess::recordBytes(data)[i], 0) << i;
    }
}

// Every type code: the record is copied whole, each pointer of the copy
// points to a new buffer with the same content (a text ends with a NUL),
// and destroying the object frees exactly the copies it made.
TEST(CoreCallbackDataTest, EveryTypeCopiesItsRecordAndWhatItPointsTo)
{
    for (int type = CALLBACK_DATA::kFirstType; type <= CALLBACK_DATA::kLastType; ++type) {
        const CallbackTypeInfo* info = callbackTypeInfo(type);
        ASSERT_NE(info, nullptr) << type;
        ASSERT_EQ(info->type, type);
        ASSERT_LE(info->recordSize, CALLBACK_DATA::kRecordAreaSize) << type;
        SourceRecord source = makeSource(*info);
        // The live count is compared with this starting value, so copies held elsewhere do not
        // disturb the test.
        const long before = liveHeapCopies();
        {
            // Lives in its own block so that its destructor has run before the count is checked
            // again.
            CALLBACK_DATA data = makeCallbackDataRaw(type, source.bytes.data(),
                                                     source.bytes.size(), -1, "error code 451");
            ASSERT_EQ(data.type(), type);
            EXPECT_EQ(data.error(), -1);
            EXPECT_STREQ(data.text(), "error code 451");
            const auto pieces = piecesOf(*info);
            EXPECT_EQ(liveHeapCopies(), before + static_cast<long>(pieces.size())) << type;

            // The pointer members are meant to differ from the source. Each is overwritten here
            // with the address found in the copy, so that one memcmp can then check the counts and
            // all the pattern bytes together.
            std::vector<unsigned char> expected = source.bytes;
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                const Piece& piece = *pieces[i];
                const auto* copy = readAt<const char*>(CallbackDataTestAccess::recordBytes(data), piece.pointerOffset);
                ASSERT_NE(copy, nullptr) << type;
                EXPECT_NE(copy, source.buffers[i].data()) << "a copy, not the original: " << type;
                EXPECT_EQ(std::string(copy, source.buffers[i].size()), source.buffers[i]) << type;
                if (piece.kind != PieceKind::List) {
                    // Reads one past the text's size, for example copy[10] for "text-1-abc": the
                    // copy needs a byte more than the given length.
                    EXPECT_EQ(copy[source.buffers[i].size()], '\0') << type;
                }
                writeAt<const char*>(expected.data(), piece.pointerOffset, copy);
            }
            EXPECT_EQ(std::memcmp(CallbackDataTestAccess::recordBytes(data), expected.data(), expected.size()), 0)
                << "every other byte of the record is copied unchanged: " << type;
            // Bytes behind a record shorter than the area must be zero, not left over from
            // anything else.
            for (std::size_t i = info->recordSize; i < CALLBACK_DATA::kRecordAreaSize; ++i) {
                ASSERT_EQ(CallbackDataTestAccess::recordBytes(data)[i], 0) << type;
            }
        }
        EXPECT_EQ(liveHeapCopies(), before) << "freed exactly once: " << type;
    }
}

// The copies the network library frees must not be needed afterwards: the
// handler reads the queue's own buffers after the originals are gone.
TEST(CoreCallbackDataTest, CopiesOutliveTheOriginals)
{
    std::vector<std::uint64_t> ids = {11, 22, 33};
    std::string json = "{\"rights\":[1,2]}";
    GetChannelLimitUserListResponse_s answer{};
    // Larger than 32 bits can hold: cut to 32 bits it would read 410065408.
    answer.channelid = 9000000000ULL;
    answer.msg_count = 3;
    answer.msg_user_ids = ids.data();
    // An empty second list beside a filled one shows that the two pieces are handled separately.
    answer.voice_count = 0;
    answer.voice_user_ids = nullptr;
    CALLBACK_DATA limits = showcallback::makeCallbackData<72>(answer, 0, nullptr);

    SetControlGlobalNotify_s rights{};
    rights.json = json.c_str();
    rights.json_length = static_cast<std::uint32_t>(json.size());
    CALLBACK_DATA control = showcallback::makeCallbackData<49>(rights, 0, nullptr);

    // Overwrites the originals in place instead of freeing them. A record still pointing at them
    // would then read 0 or 'x' and fail plainly, rather than read freed memory.
    std::fill(ids.begin(), ids.end(), 0);
    json.assign(json.size(), 'x');

    const auto limitsCopy = limits.record<GetChannelLimitUserListResponse_s>();
    // The unary plus yields a temporary value, so the macro's reference parameter does not bind to
    // the field itself, which the language forbids for a member of a packed record.
    EXPECT_EQ(+limitsCopy.channelid, 9000000000ULL) << "64-bit ids stay 64-bit";
    ASSERT_EQ(+limitsCopy.msg_count, 3);
    EXPECT_EQ(limitsCopy.msg_user_ids[2], 33U);
    EXPECT_EQ(+limitsCopy.voice_user_ids, nullptr);
    EXPECT_STREQ(control.record<SetControlGlobalNotify_s>().json, "{\"rights\":[1,2]}");
}

TEST(CoreCallbackDataTest, MissingOrEmptyTargetsAreNormalised)
{
    // Each case builds an object and checks it in separate functions. A failing ASSERT inside
    // check leaves only that function, so the remaining cases still run.
    struct Case
    {
        const char* name;
        std::function<CALLBACK_DATA()> make;
        std::function<void(const CALLBACK_DATA&)> check;
    };
    const Case cases[] = {
        {"null text with a length reads as an empty text",
         [] {
             // The length of 40 has nothing behind it. The copy must hold an empty string and
             // length 0, so a handler can read it without testing for null.
             GetGiftResponse_s gift{};
             gift.json = nullptr;
             gift.json_length = 40;
             return showcallback::makeCallbackData<36>(gift, 0, nullptr);
         },
         [](const CALLBACK_DATA& data) {
             const auto gift = data.record<GetGiftResponse_s>();
             ASSERT_NE(+gift.json, nullptr);
             EXPECT_STREQ(gift.json, "");
             EXPECT_EQ(+gift.json_length, 0U);
         }},
        {"a text without a length is copied to its NUL",
         [] {
             GetCarConfigResponse_s cars{};
             cars.json = "[{\"id\":1}]";
             return showcallback::makeCallbackData<63>(cars, 0, nullptr);
         },
         [](const CALLBACK_DATA& data) {
             EXPECT_STREQ(data.record<GetCarConfigResponse_s>().json, "[{\"id\":1}]");
         }},
        {"a list with a count but no array has no entries",
         [] {
             // Unlike a null text, a list without an array keeps its null pointer; the count going
             // to 0 is what keeps a handler from reading entries.
             GetChannelManagerResponse_s managers{};
             managers.manager_count = 5;
             managers.managers = nullptr;
             return showcallback::makeCallbackData<11>(managers, 0, nullptr);
         },
         [](const CALLBACK_DATA& data) {
             const auto managers = data.record<GetChannelManagerResponse_s>();
             EXPECT_EQ(+managers.manager_count, 0);
             EXPECT_EQ(+managers.managers, nullptr);
         }},
        {"a negative count copies nothing",
         [] {
             static std::uint64_t ids[2] = {1, 2};
             RequestFreeVoiceResponse_s voice{};
             // Taken as unsigned, -2 would mean 4294967294 entries, so the sign has to be checked
             // before the size is worked out.
             voice.user_count = -2;
             voice.user_ids = ids;
             return showcallback::makeCallbackData<34>(voice, 0, nullptr);
         },
         [](const CALLBACK_DATA& data) {
             const auto voice = data.record<RequestFreeVoiceResponse_s>();
             EXPECT_EQ(+voice.user_count, 0);
             EXPECT_EQ(+voice.user_ids, nullptr);
         }},
        {"every addressed manage level of a broadcast is kept",
         [] {
             static std::int32_t levels[3] = {3, 4, 6};
             SetBroadcastNotify_s broadcast{};
             broadcast.level_count = 3;
             broadcast.manage_levels = levels;
             return showcallback::makeCallbackData<68>(broadcast, 0, nullptr);
         },
         [](const CALLBACK_DATA& data) {
             const auto broadcast = data.record<SetBroadcastNotify_s>();
             ASSERT_EQ(+broadcast.level_count, 3);
             // Checks the last level, since a copy of just the first entry would pass a check of
             // index 0.
             EXPECT_EQ(broadcast.manage_levels[2], 6);
         }},
    };
    const long before = liveHeapCopies();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CALLBACK_DATA data = c.make();
        c.check(data);
    }
    EXPECT_EQ(liveHeapCopies(), before);
}

TEST(CoreCallbackDataTest, ErrorTextIsCutToTheFieldAndAlwaysTerminated)
{
    // Must be longer than the text field. If kTextSize grew beyond 3001, this text would fit whole
    // and the length check would fail.
    const std::string longText(3000, 'e');
    const EnterChannelResponse_s answer{};
    const CALLBACK_DATA cut = showcallback::makeCallbackData<1>(answer, -1, longText.c_str());
    EXPECT_EQ(std::strlen(cut.text()), CALLBACK_DATA::kTextSize - 1);
    const CALLBACK_DATA none = showcallback::makeCallbackData<1>(answer, 0, nullptr);
    EXPECT_STREQ(none.text(), "");
}

TEST(CoreCallbackDataTest, UnknownTypeOrWrongSizeGivesAnEmptyObject)
{
    const EnterChannelResponse_s answer{};
    // 0 and 78 lie just outside the valid codes 1 to 77. The two calls after them use the valid
    // type 1, so that only the wrong size or the null record can be the cause of the empty result.
    EXPECT_EQ(makeCallbackDataRaw(0, &answer, sizeof(answer), 0, nullptr).type(), 0);
    EXPECT_EQ(makeCallbackDataRaw(78, &answer, sizeof(answer), 0, nullptr).type(), 0);
    EXPECT_EQ(makeCallbackDataRaw(1, &answer, sizeof(answer) + 1, 0, nullptr).type(), 0);
    EXPECT_EQ(makeCallbackDataRaw(1, nullptr, sizeof(answer), 0, nullptr).type(), 0);
    EXPECT_EQ(callbackTypeInfo(0), nullptr);
    EXPECT_EQ(callbackTypeInfo(78), nullptr);
}

// Moving hands the copies over: the moved-from object frees nothing, and an
// object that receives another by assignment frees its own first.
TEST(CoreCallbackDataTest, MovesTransferOwnership)
{
    const long before = liveHeapCopies();
    std::uint64_t ids[1] = {5};
    RequestFreeVoiceResponse_s voice{};
    voice.user_count = 1;
    voice.user_ids = ids;
    CALLBACK_DATA first = showcallback::makeCallbackData<34>(voice, 0, nullptr);
    CALLBACK_DATA second = showcallback::makeCallbackData<34>(voice, 0, nullptr);
    EXPECT_EQ(liveHeapCopies(), before + 2);

    CALLBACK_DATA moved(std::move(first));
    EXPECT_EQ(first.type(), 0);
    EXPECT_EQ(moved.type(), 34);
    // Still two copies: the move passed the buffer on and allocated nothing.
    EXPECT_EQ(liveHeapCopies(), before + 2);

    moved = std::move(second);
    EXPECT_EQ(liveHeapCopies(), before + 1) << "the overwritten copy is freed";
    EXPECT_EQ(moved.record<RequestFreeVoiceResponse_s>().user_ids[0], 5U);
    // Assigning an empty object frees the last copy; first and second own nothing by now, so the
    // count is back at the start.
    moved = CALLBACK_DATA();
    EXPECT_EQ(liveHeapCopies(), before);
}

TEST(CoreCallbackDataTest, TypeTableKeysAndExtraArguments)
{
    struct Case
    {
        int type;
        int key;
        bool extraOne;
    };
    // Key 0 is a real key, used by type 1, so a type without one carries kNoKey instead. Keys
    // often differ from the type code: 34 has 44, while 35 has 35.
    const Case cases[] = {
        {1, 0, false},   {2, 1, false},   {6, 4, false},   {13, 8, false},  {25, 16, false},
        {34, 44, false}, {35, 35, true},  {44, 31, false}, {46, 46, false}, {48, 26, false},
        {52, showcallback::kNoKey, false}, {54, showcallback::kNoKey, false},
        {55, 32, false}, {56, 33, false}, {61, 36, true},  {63, 37, true},  {65, 38, false},
        {67, 39, true},  {72, 40, true},  {73, 41, true},  {75, 42, true},  {76, 43, true},
        {5, showcallback::kNoKey, false}, {77, showcallback::kNoKey, false},
    };
    for (const Case& c : cases) {
        const CallbackTypeInfo* info = callbackTypeInfo(c.type);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->key, c.key) << c.type;
        EXPECT_EQ(info->extraOne, c.extraOne) << c.type;
    }
    // The table above has eight rows with extraOne set. A total of eight over all 77 types
    // therefore proves that no type left out of the table has it.
    int extraCount = 0;
    for (int type = 1; type <= 77; ++type) {
        extraCount += callbackTypeInfo(type)->extraOne ? 1 : 0;
    }
    EXPECT_EQ(extraCount, 8);
}

} // namespace
