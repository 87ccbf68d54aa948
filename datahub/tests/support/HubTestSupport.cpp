/*
 * Checks through Qt's meta-object system that a class declares the expected signals in order, and
 * that its forwarding methods emit the right signal with unchanged arguments. expectForwarders()
 * takes each table row, builds arguments with sampleValue(), calls the method by name and lets
 * sameValue() compare them with what AllSignalsSpy recorded. sampleValue() and sameValue() belong
 * together: a new parameter type needs a branch in the first, and one in the second unless
 * QVariant's own comparison suits it. Type names are brought to Qt's normalized spelling before
 * they are compared.
 */
#include "HubTestSupport.h"

#include "DataHubRecords.h"
#include "HubNetworkRecords.h"

#include <QMetaMethod>
#include <QPixmap>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

namespace hubtest {

namespace {

// Qt's normal form drops needless spaces and const references, so "const QString &" and "QString"
// compare equal.
QByteArray normalizedType(const QByteArray& type)
{
    return QMetaObject::normalizedType(type.constData());
}

// Splits "type name, type name" into types and names.
void splitParams(const QByteArray& params, QList<QByteArray>* types, QList<QByteArray>* names)
{
    if (params.trimmed().isEmpty()) {
        return;
    }
    for (const QByteArray& raw : params.split(',')) {
        const QByteArray param = raw.trimmed();
        int nameStart = param.size();
        // Walks back over the last identifier: "const QString& text" stops before "text", leaving
        // "const QString&" as the type.
        while (nameStart > 0 && (std::isalnum(static_cast<unsigned char>(param.at(nameStart - 1))) ||
                                 param.at(nameStart - 1) == '_')) {
            --nameStart;
        }
        const QByteArray head = param.left(nameStart).trimmed();
        // In "int" the walk eats the whole text, in "const QString" all but const, so the
        // identifier was the type. The empty name keeps both lists equally long.
        if (head.isEmpty() || head == "const") {
            types->append(normalizedType(param)); // a type alone
            names->append(QByteArray());
        } else {
            types->append(normalizedType(head));
            names->append(param.mid(nameStart));
        }
    }
}

} // namespace

// Builds a value of the named type; the seed makes neighbouring arguments differ, so swapped ones
// are noticed. Some types ignore it: bool and the two enums give the same value each time. An
// unknown type gives an invalid variant. Seeds must not be negative, as some branches use them as
// an array index.
QVariant sampleValue(const QByteArray& typeName, int seed)
{
    const QByteArray type = normalizedType(typeName);
    if (type == "int") {
        return QVariant::fromValue<int>(1000 + seed);
    }
    // Every seed leaves 7 in the low 32 bits: seed 0 gives 0x100000007 and seed 1 gives
    // 0x200000007, so a cut-off id cannot match.
    if (type == "qlonglong" || type == "qint64") {
        // Beyond 32 bits: ids must stay 64-bit.
        return QVariant::fromValue<qlonglong>(Q_INT64_C(0x100000000) * (seed + 1) + 7);
    }
    if (type == "qulonglong" || type == "quint64" || type == "uint64") {
        const quint64 value = Q_UINT64_C(0xF000000000000000) + static_cast<quint64>(seed);
        // The id is looked up by name, so "uint64" must be registered with Qt by then; otherwise
        // the variant is invalid and the caller's check fails.
        return type == "uint64" ? QVariant(QMetaType::type("uint64"), &value)
                                : QVariant::fromValue<qulonglong>(value);
    }
    if (type == "uint32") {
        const quint32 value = 0xF0000000u + static_cast<quint32>(seed);
        return QVariant(QMetaType::type("uint32"), &value);
    }
    if (type == "bool") {
        return QVariant::fromValue<bool>(true);
    }
    if (type == "QString") {
        // The text is not Latin-1, so a conversion through that encoding would lose characters.
        return QVariant::fromValue(QStringLiteral("参数-%1").arg(seed));
    }
    if (type == "QByteArray") {
        return QVariant::fromValue(QByteArray("bytes-") + QByteArray::number(seed));
    }
    if (type == "QPixmap") {
        // The width carries the seed, because sameValue() compares pixmaps by size alone: seed 2
        // gives 5 by 2.
        return QVariant::fromValue(QPixmap(3 + seed, 2));
    }
    if (type == "void*") {
        // Static, so the address stays valid after the return; seeds 0 to 7 give different
        // addresses, then they repeat.
        static char marker[8];
        return QVariant::fromValue<void*>(marker + (seed % 8));
    }
    if (type == "const char*") {
        static const char* const texts[] = {"text-0", "text-1", "text-2", "text-3"};
        return QVariant::fromValue<const char*>(texts[seed % 4]);
    }
    if (type == "NobleLel") {
        return QVariant::fromValue(duke_lvl);
    }
    if (type == "ManagerLevel_e") {
        return QVariant::fromValue(manage_level_ow);
    }
    if (type == "USER_INFO") {
        // The fields set here are the ones sameValue() compares for this type; a field added in
        // one place is unchecked until it is in the other.
        USER_INFO user;
        user.m_nUserID = Q_INT64_C(0x200000000) + seed;
        user.m_strNickName = QStringLiteral("用户-%1").arg(seed);
        return QVariant::fromValue(user);
    }
    if (type == "USER_TEMPINFO") {
        USER_TEMPINFO profile;
        profile.userID = Q_INT64_C(0x300000000) + seed;
        profile.nickName = QStringLiteral("昵称-%1").arg(seed);
        profile.openbuss = QStringLiteral("open");
        return QVariant::fromValue(profile);
    }
    if (type == "VIDEOBACKGROUND") {
        VIDEOBACKGROUND pictures;
        pictures.m_strPic1 = QStringLiteral("pic-%1.png").arg(seed);
        pictures.m_strEtime = QStringLiteral("2015-08-19");
        return QVariant::fromValue(pictures);
    }
    if (type == "RECV_GIFT_INFO_CONTINUE") {
        RECV_GIFT_INFO_CONTINUE step;
        step.m_nSendUserID = Q_UINT64_C(0x400000000) + seed;
        step.m_nGiftId = 55 + seed;
        step.m_nContinueState = 3;
        return QVariant::fromValue(step);
    }
    if (type == "SetBroadcastRequest") {
        SetBroadcastRequest broadcast;
        broadcast.m_nLevelCount = 2;
        broadcast.m_nLevels[1] = 6;
        std::strcpy(broadcast.m_szMessage, "broadcast");
        broadcast.m_nSenderId = Q_INT64_C(0x500000000) + seed;
        return QVariant::fromValue(broadcast);
    }
    if (type == "MicControlMenu") {
        MicControlMenu menu;
        menu.to_uid = Q_UINT64_C(0x600000000) + static_cast<quint64>(seed);
        menu.action = 7;
        return QVariant::fromValue(menu);
    }
    if (type == "LiveStartedNotify_s") {
        // The braces zero the fields left unset, which matters because sameValue() compares these
        // blocks byte by byte.
        LiveStartedNotify_s notice{};
        notice.anchor_id = Q_UINT64_C(0x700000000) + static_cast<quint64>(seed);
        std::strcpy(notice.anchor_calias, "anchor");
        return QVariant::fromValue(notice);
    }
    if (type == "ControlMenuMicRequest_s") {
        ControlMenuMicRequest_s request{};
        request.to_uid = Q_UINT64_C(0x800000000) + static_cast<quint64>(seed);
        request.action = 4;
        return QVariant::fromValue(request);
    }
    if (type == "JoinGroupVerifyRequest_t") {
        JoinGroupVerifyRequest_t request{};
        request.group_id = Q_UINT64_C(0x900000000) + static_cast<quint64>(seed);
        std::strcpy(request.verify_msg, "let me in");
        return QVariant::fromValue(request);
    }
    if (type == "JoinGroupAuditNotify_t") {
        JoinGroupAuditNotify_t notice{};
        notice.group_id = Q_UINT64_C(0xA00000000) + static_cast<quint64>(seed);
        notice.code = 3;
        return QVariant::fromValue(notice);
    }
    if (type == "JoinGroupResponse_t") {
        JoinGroupResponse_t answer{};
        answer.group_id = Q_UINT64_C(0xB00000000) + static_cast<quint64>(seed);
        answer.verify_type = 2;
        return QVariant::fromValue(answer);
    }
    if (type == "JoinGroupNotify_t") {
        JoinGroupNotify_t notice{};
        notice.group_id = Q_UINT64_C(0xC00000000) + static_cast<quint64>(seed);
        notice.user_id = 9;
        return QVariant::fromValue(notice);
    }
    if (type == "RecvGroupMsgRequest_t") {
        RecvGroupMsgRequest_t message{};
        message.group_id = Q_UINT64_C(0xD00000000) + static_cast<quint64>(seed);
        std::strcpy(message.message, "group text");
        message.message_len = 10;
        return QVariant::fromValue(message);
    }
    if (type == "GetGroupManagerListResponse_t*" || type == "HistoryMessageResponse_t*" ||
        type == "HistoryGroupMessageResponse_t*") {
        // Pointers pass unchanged; the tests never dereference them.
        static char storage[3][64];
        // Each type gets its own row, so pointers of different types never coincide.
        const int which = type.startsWith("GetGroup") ? 0 : type.startsWith("HistoryMessage") ? 1 : 2;
        void* pointer = storage[which] + seed % 8;
        return QVariant(QMetaType::type(type.constData()), &pointer);
    }
    return QVariant();
}

// Compares by the rule for the named type, which must be the type both variants hold: several
// branches cast their raw storage by that name.
bool sameValue(const QByteArray& typeName, const QVariant& left, const QVariant& right)
{
    const QByteArray type = normalizedType(typeName);
    // A differing type id is a mismatch even if the values would convert, such as int 5 against
    // qlonglong 5.
    if (left.userType() != right.userType()) {
        return false;
    }
    if (type == "uint64") {
        return *static_cast<const quint64*>(left.constData()) ==
               *static_cast<const quint64*>(right.constData());
    }
    if (type == "uint32") {
        return *static_cast<const quint32*>(left.constData()) ==
               *static_cast<const quint32*>(right.constData());
    }
    if (type == "QPixmap") {
        return left.value<QPixmap>().size() == right.value<QPixmap>().size();
    }
    if (type == "NobleLel") {
        return left.value<NobleLel>() == right.value<NobleLel>();
    }
    if (type == "ManagerLevel_e") {
        return left.value<ManagerLevel_e>() == right.value<ManagerLevel_e>();
    }
    if (type == "USER_INFO") {
        const USER_INFO a = left.value<USER_INFO>();
        const USER_INFO b = right.value<USER_INFO>();
        return a.m_nUserID == b.m_nUserID && a.m_strNickName == b.m_strNickName;
    }
    if (type == "USER_TEMPINFO") {
        const USER_TEMPINFO a = left.value<USER_TEMPINFO>();
        const USER_TEMPINFO b = right.value<USER_TEMPINFO>();
        return a.userID == b.userID && a.nickName == b.nickName && a.openbuss == b.openbuss;
    }
    if (type == "VIDEOBACKGROUND") {
        const VIDEOBACKGROUND a = left.value<VIDEOBACKGROUND>();
        const VIDEOBACKGROUND b = right.value<VIDEOBACKGROUND>();
        return a.m_strPic1 == b.m_strPic1 && a.m_strEtime == b.m_strEtime;
    }
    if (type == "RECV_GIFT_INFO_CONTINUE") {
        const RECV_GIFT_INFO_CONTINUE a = left.value<RECV_GIFT_INFO_CONTINUE>();
        const RECV_GIFT_INFO_CONTINUE b = right.value<RECV_GIFT_INFO_CONTINUE>();
        return a.m_nSendUserID == b.m_nSendUserID && a.m_nGiftId == b.m_nGiftId &&
               a.m_nContinueState == b.m_nContinueState;
    }
    // The "_t" suffix takes in the group records held by value; their pointer types end in "*" and
    // fall through to the address comparison.
    if (type == "SetBroadcastRequest" || type == "MicControlMenu" || type == "LiveStartedNotify_s" ||
        type == "ControlMenuMicRequest_s" || type.endsWith("_t")) {
        // Plain blocks: equal when every byte is.
        return std::memcmp(left.constData(), right.constData(),
                           static_cast<size_t>(QMetaType::sizeOf(left.userType()))) == 0;
    }
    if (type.endsWith('*')) {
        // constData() points at the stored pointer, hence the extra level; what that pointer
        // refers to is not read.
        return *static_cast<void* const*>(left.constData()) ==
               *static_cast<void* const*>(right.constData());
    }
    return left == right;
}

// Starting at methodOffset() leaves out inherited signals such as QObject's destroyed(). moc keeps
// declaration order, on which expectSignalsInOrder() depends.
QList<QMetaMethod> ownSignals(const QMetaObject& metaObject)
{
    QList<QMetaMethod> signalList;
    for (int i = metaObject.methodOffset(); i < metaObject.methodCount(); ++i) {
        const QMetaMethod method = metaObject.method(i);
        if (method.methodType() == QMetaMethod::Signal) {
            signalList.append(method);
        }
    }
    return signalList;
}

void expectSignalsInOrder(const QMetaObject& metaObject, const SignalEntry* table, std::size_t count)
{
    const QList<QMetaMethod> actual = ownSignals(metaObject);
    ASSERT_EQ(static_cast<std::size_t>(actual.size()), count);
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(testing::Message() << "signal " << i << ": " << table[i].name);
        const QMetaMethod& method = actual.at(static_cast<int>(i));
        QList<QByteArray> types;
        QList<QByteArray> names;
        splitParams(table[i].params, &types, &names);
        EXPECT_EQ(method.name().toStdString(), std::string(table[i].name));
        EXPECT_EQ(method.parameterTypes().join(',').toStdString(), types.join(',').toStdString());
        EXPECT_EQ(method.parameterNames().join(',').toStdString(), names.join(',').toStdString());
        // Joined text is empty both for no names and for one empty name; the sizes tell these
        // apart.
        EXPECT_EQ(method.parameterNames().size(), names.size());
    }
}

AllSignalsSpy::AllSignalsSpy(QObject* object)
{
    // QSignalSpy can store an argument only if its type is known to the meta-type system.
    qRegisterMetaType<const char*>("const char*");
    for (const QMetaMethod& method : ownSignals(*object->metaObject())) {
        // Normalized signatures keep "&" for non-const references alone. Such signals are not
        // watched: totalCount() misses them and spy() returns null.
        if (method.methodSignature().contains('&')) {
            continue;
        }
        auto spy = std::make_unique<QSignalSpy>(object, method);
        EXPECT_TRUE(spy->isValid()) << method.methodSignature().constData();
        m_spies.emplace_back(method.methodSignature(), std::move(spy));
    }
}

AllSignalsSpy::~AllSignalsSpy() = default;

void AllSignalsSpy::clear()
{
    for (auto& entry : m_spies) {
        entry.second->clear();
    }
}

int AllSignalsSpy::totalCount() const
{
    int total = 0;
    for (const auto& entry : m_spies) {
        total += entry.second->count();
    }
    return total;
}

// Accepts any spelling Qt can normalize. The spy remains owned by this object; null means no
// watched signal has that signature.
QSignalSpy* AllSignalsSpy::spy(const QByteArray& signature) const
{
    const QByteArray wanted = QMetaObject::normalizedSignature(signature.constData());
    for (const auto& entry : m_spies) {
        if (entry.first == wanted) {
            return entry.second.get();
        }
    }
    return nullptr;
}

void expectForwarders(QObject* object, const ForwardEntry* table, std::size_t count)
{
    AllSignalsSpy spies(object);
    const QMetaObject* metaObject = object->metaObject();
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(table[i].method);
        const QByteArray methodSignature = QMetaObject::normalizedSignature(table[i].method);
        const int index = metaObject->indexOfMethod(methodSignature.constData());
        ASSERT_GE(index, 0) << "no method " << methodSignature.constData();
        const QMetaMethod method = metaObject->method(index);
        QSignalSpy* expected = spies.spy(table[i].signal);
        ASSERT_NE(expected, nullptr) << "no signal " << table[i].signal;

        // Owns the values that the argument array points into, so it must not change before the
        // call.
        QList<QVariant> arguments;
        for (int p = 0; p < method.parameterCount(); ++p) {
            // Row 2 uses seeds 2, 3 and so on, so two int arguments become 1002 and 1003.
            arguments.append(sampleValue(method.parameterTypes().at(p), static_cast<int>(i) + p));
            ASSERT_TRUE(arguments.last().isValid()) << method.parameterTypes().at(p).constData();
        }
        // invoke() takes up to ten arguments; entries left default count as absent.
        QGenericArgument generic[10];
        for (int p = 0; p < arguments.size(); ++p) {
            generic[p] = QGenericArgument(method.parameterTypes().at(p).constData(),
                                          arguments.at(p).constData());
        }
        // Forgets the emissions of earlier rows, so the counts below belong to this call.
        spies.clear();
        // A direct connection runs the method inside invoke(), so the spies can be read straight
        // after.
        ASSERT_TRUE(method.invoke(object, Qt::DirectConnection, generic[0], generic[1], generic[2],
                                  generic[3], generic[4], generic[5], generic[6], generic[7],
                                  generic[8], generic[9]));

        // The total rules out extra signals, the next line a wrong one: another signal alone would
        // give 1 here and 0 there.
        EXPECT_EQ(spies.totalCount(), 1);
        ASSERT_EQ(expected->count(), 1);
        const QList<QVariant> emitted = expected->first();
        ASSERT_EQ(emitted.size(), arguments.size());
        for (int p = 0; p < arguments.size(); ++p) {
            EXPECT_TRUE(sameValue(method.parameterTypes().at(p), emitted.at(p), arguments.at(p)))
                << "argument " << p << " of type " << method.parameterTypes().at(p).constData();
        }
    }
}

} // namespace hubtest
