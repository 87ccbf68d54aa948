/*
 * Turns one typed line into a HostCommand: a verb, then ids, a count, a currency or chat text,
 * depending on the verb. parseHostCommand strips the line, splits off the verb and peels further
 * words from the remainder with splitWord. The first rule that fails ends the parse through
 * invalid(), so a command is filled in only after its arguments have passed. Nothing is executed
 * here and no state is kept between calls.
 */
#include "HostCommand.h"

#include <optional>
#include <utility>

namespace host {

namespace {

HostCommand invalid(const QString& why)
{
    HostCommand command;
    command.kind = CommandKind::Invalid;
    command.error = why;
    return command;
}

// The first word and the rest of the line after the blanks that follow it.
std::pair<QString, QString> splitWord(const QString& text)
{
    // Stops only at a space or tab. Blanks inside the remainder stay as typed: "say  a  b" gives
    // "say" and "a  b". Without a second word the remainder is empty, which callers use to detect
    // missing arguments.
    int end = 0;
    while (end < text.size() && text.at(end) != QLatin1Char(' ') &&
           text.at(end) != QLatin1Char('\t')) {
        ++end;
    }
    int rest = end;
    while (rest < text.size() &&
           (text.at(rest) == QLatin1Char(' ') || text.at(rest) == QLatin1Char('\t'))) {
        ++rest;
    }
    return {text.left(end), text.mid(rest)};
}

// Writes `why` only when it returns false.
bool validChatText(const QString& text, QString* why)
{
    if (text.trimmed().isEmpty()) {
        *why = QStringLiteral("no text");
        return false;
    }
    // The limit counts UTF-8 bytes, not characters: 100 Chinese characters of three bytes each
    // count as 300.
    if (text.toUtf8().size() > kMaxChatBytes) {
        *why = QStringLiteral("text longer than %1 bytes").arg(kMaxChatBytes);
        return false;
    }
    return true;
}

std::optional<quint64> positiveId(const QString& word)
{
    bool ok = false;
    const quint64 value = word.toULongLong(&ok, 10);
    // An empty word, a non-number, a negative number or one too large for 64 bits clears `ok`;
    // zero parses but is refused as well.
    if (!ok || value == 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace

HostCommand parseHostCommand(const QString& line)
{
    // Trailing blanks must go before splitting, so that "leave " still counts as having no
    // argument.
    QString trimmedEnd = line;
    while (!trimmedEnd.isEmpty() && trimmedEnd.back().isSpace()) {
        trimmedEnd.chop(1);
    }
    int start = 0;
    while (start < trimmedEnd.size() && trimmedEnd.at(start).isSpace()) {
        ++start;
    }
    const QString text = trimmedEnd.mid(start);
    if (text.isEmpty()) {
        // A blank line yields a default-constructed command and no error text, unlike an unknown
        // verb.
        return {};
    }
    const auto [verb, rest] = splitWord(text);
    HostCommand command;
    QString why;
    if (verb == QLatin1String("say")) {
        if (!validChatText(rest, &why)) {
            return invalid(why);
        }
        command.kind = CommandKind::Say;
        command.text = rest;
        return command;
    }
    if (verb == QLatin1String("pm") || verb == QLatin1String("im")) {
        const auto [userWord, message] = splitWord(rest);
        const std::optional<quint64> user = positiveId(userWord);
        if (!user) {
            return invalid(QStringLiteral("%1 wants a user id above 0").arg(verb));
        }
        if (!validChatText(message, &why)) {
            return invalid(why);
        }
        command.kind = verb == QLatin1String("pm") ? CommandKind::Pm : CommandKind::Im;
        command.id = *user;
        command.text = message;
        return command;
    }
    if (verb == QLatin1String("gift")) {
        // Each split feeds the next: "gift 12 3 bond" gives 12, then 3, then "bond", with `extra`
        // empty.
        const auto [giftWord, countText] = splitWord(rest);
        const auto [countWord, currencyText] = splitWord(countText);
        const auto [currencyWord, extra] = splitWord(currencyText);
        const std::optional<quint64> gift = positiveId(giftWord);
        // Ids are parsed as 64 bits, so 4294967296 gets through positiveId and has to be refused
        // here.
        if (!gift || *gift > 0xFFFFFFFFu) {
            return invalid(QStringLiteral("gift wants a gift id from 1 to 4294967295"));
        }
        bool ok = false;
        const int count = countWord.toInt(&ok, 10);
        if (!ok || count <= 0 || count > kMaxGiftCount) {
            return invalid(QStringLiteral("gift wants a count from 1 to %1").arg(kMaxGiftCount));
        }
        // Coin applies when the third word is left out.
        int currency = kCurrencyCoin;
        if (currencyWord == QLatin1String("bond")) {
            currency = kCurrencyBond;
        } else if (!currencyWord.isEmpty() && currencyWord != QLatin1String("coin")) {
            return invalid(QStringLiteral("gift pays in coin or bond"));
        }
        if (!extra.isEmpty()) {
            return invalid(QStringLiteral("gift takes at most three words"));
        }
        command.kind = CommandKind::Gift;
        command.id = *gift;
        command.count = count;
        command.currency = currency;
        return command;
    }
    if (verb == QLatin1String("enter")) {
        const auto [roomWord, extra] = splitWord(rest);
        const std::optional<quint64> room = positiveId(roomWord);
        // A second word is refused too, so "enter 5 6" does not enter room 5.
        if (!room || !extra.isEmpty()) {
            return invalid(QStringLiteral("enter wants a room id above 0"));
        }
        command.kind = CommandKind::Enter;
        command.id = *room;
        return command;
    }
    if (verb == QLatin1String("leave") || verb == QLatin1String("quit")) {
        if (!rest.isEmpty()) {
            return invalid(QStringLiteral("%1 takes no argument").arg(verb));
        }
        command.kind = verb == QLatin1String("leave") ? CommandKind::Leave : CommandKind::Quit;
        return command;
    }
    return invalid(QStringLiteral("unknown command"));
}

} // namespace host
