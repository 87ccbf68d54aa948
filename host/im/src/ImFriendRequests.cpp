/*
 * Links the hub's add-friend signals to the prompts and to the sends of QUserManger. On the asking
 * side onAnswer may send a verification request, whose result reaches onVerificationSent. On the
 * asked side onAsked keeps one prompt per asker, its buttons lead to confirm, and onUserInfo
 * rewrites the text once a name is known. Both sides meet in onNotice, which reads the set that
 * confirm fills to tell an accepted request from a friend added without asking.
 */
#include "ImFriendRequests.h"

#include "DialogPlacement.h"
#include "FixedText.h"
#include "PromptWidget.h"
#include "QImDataGlobalSingle.h"
#include "QUserManger.h"
#include "ShowDataManager.h"

#include <QWidget>

namespace {

// How the asked user takes requests (the add-friend answer's verify type).
constexpr quint16 kAddedAtOnce = 0;
// onAnswer takes a type other than these two as a user who accepts no requests.
constexpr quint16 kAsked = 1;
// The confirmation's code: 0 accepts, anything else refuses.
constexpr quint16 kAccept = 0;
constexpr quint16 kRefuse = 1;

// The greeting that goes with a verification request, cut on a character
// boundary to what the record's text holds.
QByteArray greeting(const QString& ownName, std::size_t room)
{
    // Shortening the text and encoding it again never leaves half a UTF-8 sequence at the end.
    // With room for 20 bytes and the name 李明华, the 24 bytes drop to 21 and then to 18, which fits.
    QString text = QStringLiteral("你好，我是%1").arg(ownName);
    QByteArray bytes = text.toUtf8();
    while (static_cast<std::size_t>(bytes.size()) > room && !text.isEmpty()) {
        text.chop(1);
        bytes = text.toUtf8();
    }
    return bytes;
}

QString recordText(const char* text, std::size_t size)
{
    // The field may be filled to its last byte without a closing zero, so the search for the end
    // stops at the field's size.
    return QString::fromUtf8(text, static_cast<int>(strnlen(text, size)));
}

} // namespace

ImFriendRequests::ImFriendRequests(std::function<void()> friendAdded, QObject* parent)
    : QObject(parent), m_friendAdded(std::move(friendAdded))
{
    QImDataGlobalSingle* hub = QImDataGlobalSingle::instance();
    // The records are slot parameters by value, so each slot works on its own copy. The
    // connections end with this object.
    connect(hub, &QImDataGlobalSingle::Signal_AddFriendResponse, this, &ImFriendRequests::onAnswer);
    connect(hub, &QImDataGlobalSingle::Signal_FriendVerificationResponse, this,
            &ImFriendRequests::onVerificationSent);
    connect(hub, &QImDataGlobalSingle::Signal_FriendVerificationRequest, this,
            &ImFriendRequests::onAsked);
    connect(hub, &QImDataGlobalSingle::Signal_AddFriendNotify, this, &ImFriendRequests::onNotice);
    connect(hub, &QImDataGlobalSingle::Signal_GetUserInfoResponse, this,
            &ImFriendRequests::onUserInfo);
}

// Defined here because the header only forward-declares PromptWidget, and the unique_ptr members
// need its full definition to delete it.
ImFriendRequests::~ImFriendRequests() = default;

void ImFriendRequests::setMainWindow(QWidget* window)
{
    m_mainWindow = window;
}

PromptWidget* ImFriendRequests::requestPrompt(qint64 askerId) const
{
    // A lookup with find leaves the map alone; operator[] would add an empty entry for every id
    // asked about.
    const auto found = m_requests.find(askerId);
    return found == m_requests.end() ? nullptr : found->second.get();
}

void ImFriendRequests::onAnswer(AddFriendResponse_t answer)
{
    // The answer names nobody: it is the answer to the last request.
    QUserManger* users = QUserManger::instance();
    // The id remembered by the user manager is the only link to the request; with 0 there is
    // nobody to relate the answer to, and it is dropped.
    const qint64 other = users->addFriendId();
    if (other == 0) {
        return;
    }
    if (answer.verify_type == kAddedAtOnce) {
        return; // the add-friend notice follows
    }
    if (answer.verify_type != kAsked) {
        tell(tr("%1不接受好友请求。").arg(nameOf(other)));
        return;
    }
    FriendVerificationRequest_t request{};
    request.user_id = static_cast<quint64>(users->ownUserId());
    request.friend_id = static_cast<quint64>(other);
    request.type = answer.verify_type;
    request.question_type = answer.question_type;
    // One byte of the field is kept back for the closing zero: a field of 64 bytes would take at
    // most 63 bytes of greeting.
    kora::copyBounded(request.verify_msg,
                      greeting(users->signedInProfile().m_strNickName, sizeof(request.verify_msg) - 1));
    // A result of 0 means the request did not go out. Success is not announced here, because
    // onVerificationSent speaks when the service has answered.
    if (users->Send_FriendVerificationRequest(request) == 0) {
        tell(tr("好友请求未能发出，请稍后再试。"));
    }
}

void ImFriendRequests::onVerificationSent(FriendVerificationResponse_t answer)
{
    const QString name = nameOf(static_cast<qint64>(answer.friend_id));
    tell(answer.is_allow != 0 ? tr("已向%1发出好友请求，请等待对方确认。").arg(name)
                              : tr("无法向%1发出好友请求。").arg(name));
}

void ImFriendRequests::onAsked(FriendVerificationRequest_t request)
{
    // In this record user_id is the asker and friend_id the one asked. A missing id or the user's
    // own is ignored.
    const qint64 asker = static_cast<qint64>(request.user_id);
    if (asker == 0 || asker == QUserManger::instance()->ownUserId()) {
        return;
    }
    // A second request from the same asker reuses his prompt, so the buttons are connected once
    // and a click sends one confirmation. The reference stays good because inserting into a
    // std::map does not move its entries.
    std::unique_ptr<PromptWidget>& prompt = m_requests[asker];
    if (!prompt) {
        prompt = std::make_unique<PromptWidget>(nullptr);
        prompt->setObjectName(QStringLiteral("m_friendRequestPrompt"));
        prompt->SetTitle(tr("好友请求"));
        prompt->SetokBtn(tr("同意"));
        prompt->SetcancelBtn(tr("拒绝"));
        connect(prompt.get(), &PromptWidget::signal_clicked, this,
                [this, asker] { confirm(asker, true); });
        connect(prompt.get(), &PromptWidget::signal_cancel, this,
                [this, asker] { confirm(asker, false); });
    }
    // Stored before showRequest, which reads the greeting from the map; a repeated request
    // replaces the earlier words.
    m_greetings[asker] = recordText(request.verify_msg, sizeof(request.verify_msg));
    const QString name = nameOf(asker);
    showRequest(asker, name);
    bringUp(prompt.get());
    // nameOf falls back to the id as digits, so for asker 42 the result "42" means that no name is
    // known yet.
    if (name == QString::number(asker)) {
        // The push names the asker by id only, and he need not be in this
        // client's room: ask for his profile and name him when it comes.
        QUserManger* users = QUserManger::instance();
        GetUserInfoRequest_t ask{};
        ask.user_id = static_cast<quint64>(users->ownUserId());
        ask.friend_id = static_cast<quint64>(asker);
        users->Send_GetUserInfoRequest(ask);
    }
}

void ImFriendRequests::showRequest(qint64 askerId, const QString& name)
{
    PromptWidget* prompt = requestPrompt(askerId);
    if (!prompt) {
        return;
    }
    QString text = tr("%1请求加您为好友。").arg(name);
    const QString& words = m_greetings[askerId];
    if (!words.isEmpty()) {
        text += QLatin1Char('\n') + tr("附言：%1").arg(words);
    }
    prompt->SetText(text);
}

void ImFriendRequests::onUserInfo()
{
    // The stored answers may concern other people, so each is matched against the prompts by id. A
    // prompt that is no longer visible is left alone, and a visible one only gets new text without
    // being brought up again.
    for (const GetUserInfoResponse_t& answer : QUserManger::instance()->userInfoAnswers()) {
        const qint64 asker = static_cast<qint64>(answer.friend_id);
        const QString name = recordText(answer.nick_name, sizeof(answer.nick_name));
        PromptWidget* prompt = requestPrompt(asker);
        if (prompt && prompt->isVisible() && !name.isEmpty()) {
            showRequest(asker, name);
        }
    }
}

void ImFriendRequests::confirm(qint64 askerId, bool accept)
{
    QUserManger* users = QUserManger::instance();
    AddFriendConfirmRequest_t answer{};
    // The roles are turned round from the request: user_id is now the one answering and friend_id
    // the asker.
    answer.user_id = static_cast<quint64>(users->ownUserId());
    answer.friend_id = static_cast<quint64>(askerId);
    answer.code = accept ? kAccept : kRefuse;
    kora::copyBounded(answer.msg, accept ? "ok" : "refused");
    if (users->Send_AddFriendConfirmRequest(answer) == 0) {
        tell(tr("回复未能发出，请稍后再试。"));
        return;
    }
    // Noted only after the send has succeeded, so a reply that never left does not silence a later
    // notice.
    if (accept) {
        m_accepted.insert(askerId);
    }
}

void ImFriendRequests::onNotice(AddFriendNotify_t notice)
{
    QUserManger* users = QUserManger::instance();
    const qint64 own = users->ownUserId();
    const qint64 asker = static_cast<qint64>(notice.user_id);
    const qint64 asked = static_cast<qint64>(notice.friend_id);
    // Drops a notice that comes while no own id is set, that concerns two other users, or that
    // names the same user twice.
    if (own == 0 || (own != asker && own != asked) || asker == asked) {
        return;
    }
    // If user 7 asked user 9, client 7 gets 9 here and client 9 gets 7.
    const qint64 other = own == asker ? asked : asker;
    if (notice.code != kAccept) {
        // Only the asker is told of a refusal; the other side made that choice himself.
        if (own == asker) {
            tell(tr("%1拒绝了您的好友请求。").arg(nameOf(other)));
        }
        return;
    }
    // noteNewFriend stands first so that it runs even when no callback was given; the callback
    // follows only if it returns true.
    if (users->noteNewFriend(other) && m_friendAdded) {
        m_friendAdded();
    }
    if (own == asker) {
        // remove reports whether the id was in the set and takes it out, so one acceptance
        // silences one notice.
        tell(tr("%1已成为您的好友。").arg(nameOf(other)));
    } else if (!m_accepted.remove(other)) {
        // Added at once, without being asked.
        tell(tr("%1已加您为好友。").arg(nameOf(other)));
    }
}

void ImFriendRequests::tell(const QString& text)
{
    // One prompt serves all outcomes and is made on first use; a new text replaces the one still
    // showing.
    if (!m_notice) {
        m_notice = std::make_unique<PromptWidget>(nullptr);
        m_notice->setObjectName(QStringLiteral("m_friendNoticePrompt"));
        m_notice->SetTitle(tr("好友"));
    }
    m_notice->SetText(text);
    bringUp(m_notice.get());
}

void ImFriendRequests::bringUp(PromptWidget* prompt)
{
    // The QPointer yields null once the main window has been destroyed, so no stale pointer is
    // passed on.
    DialogPlacement::openOver(prompt, m_mainWindow.data());
}

QString ImFriendRequests::nameOf(qint64 userId) const
{
    SHOW_USER_INFO user;
    if (ShowDataManager::instance()->GetUserInfo(userId, user) && !user.m_strNickName.isEmpty()) {
        return user.m_strNickName;
    }
    // The last resort must stay the plain id, because onAsked compares with it to decide whether
    // to ask for the profile.
    const QString name = QUserManger::instance()->GetChatUserName(userId);
    return name.isEmpty() ? QString::number(userId) : name;
}
