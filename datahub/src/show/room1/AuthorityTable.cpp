#include "show/room1/AuthorityTable.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace room1::detail {
namespace {

struct Group
{
    const char* outerKey;
    const char* innerKey;
    int gradeClass;
    int firstLevel;    // level key of the first entry
    bool jsonCodeList; // "functionlist" holds a JSON array of strings
};

// "Vest" and "Anchor" count levels from 0, "Vip" and "Noble" from 1.
constexpr Group kGroups[] = {
    {"AllVest", "Vest", 0, 0, true},
    {"AllVip", "Vip", 1, 1, false},
    {"AllNoble", "Noble", 2, 1, false},
    {"AllAnchor", "Anchor", 3, 0, false},
};

int decimalOrZero(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

// A text holding a JSON array of decimal strings; an element that is no
// string counts as empty text, which reads as 0.
void appendJsonCodes(const QString& text, QList<int>& codes)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toLatin1());
    const QJsonArray array = document.array();
    for (const QJsonValue& element : array) {
        codes.append(decimalOrZero(element.toString()));
    }
}

// Decimal codes separated by commas; empty parts read as 0.
void appendCommaCodes(const QString& text, QList<int>& codes)
{
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString& part : parts) {
        codes.append(decimalOrZero(part));
    }
}

} // namespace

AuthorityTable parseAuthorityTable(const char* json)
{
    AuthorityTable table;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json ? json : ""), &error);
    if (error.error != QJsonParseError::NoError) {
        return table;
    }
    const QJsonObject root = document.object();
    for (const Group& group : kGroups) {
        const QJsonValue entries = root.value(QLatin1String(group.outerKey))
                                       .toObject()
                                       .value(QLatin1String(group.innerKey));
        if (!entries.isArray()) {
            continue;
        }
        QMap<int, QList<int>> levels;
        QList<int> codes; // grows along the array: a level inherits the ones below it
        const QJsonArray array = entries.toArray();
        for (int i = 0; i < array.size(); ++i) {
            const QString functionList =
                array.at(i).toObject().value(QLatin1String("functionlist")).toString();
            if (group.jsonCodeList) {
                appendJsonCodes(functionList, codes);
            } else {
                appendCommaCodes(functionList, codes);
            }
            levels.insert(group.firstLevel + i, codes);
        }
        table.insert(group.gradeClass, levels);
    }
    return table;
}

} // namespace room1::detail
