#pragma once

// How this library copies a text into a fixed byte array: cut at a character
// boundary, then the program's one bounded copy (FixedText.h).

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace audiencelist::detail {

// The UTF-8 form of text, cut so that it fits `size` bytes with a
// terminating zero; never splits a character.
QByteArray utf8Fitting(const QString& text, std::size_t size);

// Copies utf8Fitting(text, size) into target and zero-fills the rest.
// Returns the number of text bytes copied.
std::size_t copyUtf8Bounded(const QString& text, char* target, std::size_t size);

} // namespace audiencelist::detail
