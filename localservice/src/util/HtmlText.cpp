/*
 * Escapes in one pass over the input, so entities just written are not escaped again; text that is
 * already escaped is, so callers apply it once.
 */
#include "util/HtmlText.h"

namespace kora::localservice {

std::string escapeHtml(const std::string& text)
{
    std::string escaped;
    // Enough when nothing needs escaping; entities make it grow.
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace kora::localservice
