#pragma once

// Texts that travel on the wire in the local 8-bit code page of the service's
// Windows peers (channel notice, trumpet, broadcast and the like) are GBK;
// this is the one place that converts them.

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace room1::detail {

// A GBK text of at most `size` bytes, up to its NUL.
QString fromWireGbk(const char* text, std::size_t size);
QByteArray toWireGbk(const QString& text);

} // namespace room1::detail
