#pragma once

#include <string>

namespace kora::localservice {

// Text made safe inside HTML content and quoted attribute values: & < > " '
// become entities.
std::string escapeHtml(const std::string& text);

} // namespace kora::localservice
