#pragma once

// A QString from a UTF-8 literal: the tests' Chinese texts.

#include <QString>

namespace testsupport {

inline QString u(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace testsupport
