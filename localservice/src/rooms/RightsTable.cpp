/*
 * Turns the level document into one set of right codes per manage level and answers whether a
 * level holds a right. The constructor reads the entries through codesOf and stores the running
 * total for each position, so grants needs a single lookup.
 */
#include "rooms/RightsTable.h"

#include "util/JsonText.h"

#include <json/json.h>

#include <cstdlib>

namespace kora::localservice {

RightsTable::RightsTable(const std::string& tableJson)
{
    Json::Value table;
    std::string errors;
    if (!parseJson(tableJson, table, errors) || !table.isObject()) {
        return;
    }
    const Json::Value& levels = table["AllVest"]["Vest"];
    if (!levels.isArray()) {
        return;
    }
    // Not reset between entries: with "10003" at position 0 and "30002,30004" at position 1, level
    // 1 ends up with all three codes.
    std::set<std::uint32_t> granted;
    for (Json::ArrayIndex position = 0; position < levels.size(); ++position) {
        for (std::uint32_t code : codesOf(levels[position])) {
            granted.insert(code);
        }
        m_levels[position] = granted;
    }
}

bool RightsTable::grants(std::uint32_t manageLevel, Right right) const
{
    // A level past the end of the table has no row and is refused, not treated as the highest one.
    const auto level = m_levels.find(manageLevel);
    return level != m_levels.end() && level->second.count(static_cast<std::uint32_t>(right)) > 0;
}

std::vector<std::uint32_t> RightsTable::codesOf(const Json::Value& entry)
{
    std::vector<std::uint32_t> codes;
    const std::string text = entry.isObject() && entry["functionlist"].isString()
                                 ? entry["functionlist"].asString()
                                 : std::string();
    Json::Value list;
    std::string errors;
    if (!text.empty() && text.front() == '[' && parseJson(text, list, errors) && list.isArray()) {
        for (const Json::Value& code : list) {
            codes.push_back(static_cast<std::uint32_t>(
                std::strtoul(code.isString() ? code.asCString() : "0", nullptr, 10)));
        }
        return codes;
    }
    // Also reached by a text that starts with '[' but does not parse as a list. For "10003,,10002"
    // `start` moves from 0 to 6 to 7, and the empty piece is skipped.
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string code =
            text.substr(start, comma == std::string::npos ? comma : comma - start);
        if (!code.empty()) {
            codes.push_back(static_cast<std::uint32_t>(std::strtoul(code.c_str(), nullptr, 10)));
        }
        start = comma == std::string::npos ? text.size() : comma + 1;
    }
    return codes;
}

} // namespace kora::localservice
