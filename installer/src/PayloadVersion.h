#pragma once

#include <QByteArray>
#include <QString>

// The version of the client a payload archive carries: "data/version" of
// its "bin/readme.txt", the file the updater reads once it is installed.
namespace PayloadVersion {

// Empty when the archive or the file cannot be read or names no version.
QString Read(const QString& payloadPath);

// The version in the text of a "readme.txt" (INI: section [data], key
// version); empty when there is none.
QString FromReadme(const QByteArray& text);

} // namespace PayloadVersion
