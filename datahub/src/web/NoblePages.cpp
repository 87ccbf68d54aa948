/*
 * Builds https page addresses by joining the configured host, a path chosen by the form and a
 * percent-encoded JSON object that carries both parties and the channel.
 */
#include "NoblePages.h"

#include "WebApiSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace noblepages {

namespace {

// A text as a JSON string literal, quotes included.
QString jsonString(const QString& text)
{
    // The text is wrapped in an array because QJsonDocument is built from an array or an object;
    // the two brackets are then cut off, so ["Al"] becomes "Al".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString pathOf(Form form)
{
    switch (form) {
    case Form::Open:
        return QStringLiteral("/Noble/index?info=1&data=");
    case Form::Renew:
        return QStringLiteral("/Noble/index?info=2&action=renewal&data=");
    case Form::Detail:
        return QStringLiteral("/Noble/detail/?info=1&data=");
    }
    return QString();
}

} // namespace

// The channel id is a quoted string while the other numbers are bare; the nicknames bring their
// own quotes from jsonString().
QString dataJson(const Party& self, const Party& anchor, qint64 channelId)
{
    // One pass over the template, so that no value is read as a place.
    return QStringLiteral("{\"UserID\":%1,\"UserLumonum\":%2,\"UserNick\":%3,\"AnchorID\":%4,"
                          "\"AnchorLumonum\":%5,\"AnchorNick\":%6,\"ChannelID\":\"%7\"}")
        .arg(QString::number(self.userId), QString::number(self.publicNumber),
             jsonString(self.nickname), QString::number(anchor.userId),
             QString::number(anchor.publicNumber), jsonString(anchor.nickname),
             QString::number(channelId));
}

QString address(Form form, const Party& self, const Party& anchor, qint64 channelId)
{
    // Encoding keeps a & or # in a nickname from ending the parameter early.
    const QByteArray data = QUrl::toPercentEncoding(dataJson(self, anchor, channelId));
    return QStringLiteral("https://") + WebApiSettings::current().webApiHost + pathOf(form) +
           QString::fromLatin1(data);
}

} // namespace noblepages
