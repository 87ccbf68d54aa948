#pragma once

// The one rule for names of files to be written or removed below a folder:
// the installer's archive entries and the uninstaller's list of installed
// files. Header only, so that the uninstaller checks its list with the same
// rule without loading the window kit.

#include <QString>
#include <QStringList>

namespace DuiLib {
namespace detail {

// Splits an entry name into the path components it would create below a
// folder. False when the name is empty, absolute, names a drive, contains
// ".." or holds a NUL byte (which ends the name where the file system reads
// it: "..\0/x" would pass the ".." check and then be made as "../x"). Both
// '/' and '\\' separate components (archives made on Windows use either);
// empty and "." components are dropped.
inline bool splitEntryName(const QString& name, QStringList* components)
{
    components->clear();
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))) {
        return false;
    }
    const QStringList parts = QString(name)
                                  .replace(QLatin1Char('\\'), QLatin1Char('/'))
                                  .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        if (part == QLatin1String("..") || part.contains(QChar(0))) {
            return false;
        }
        // "C:" names a drive on Windows: the entry is absolute there.
        if (i == 0 && part.size() == 2 && part.at(1) == QLatin1Char(':') && part.at(0).isLetter()) {
            return false;
        }
        if (part != QLatin1String(".")) {
            components->append(part);
        }
    }
    return !components->isEmpty();
}

} // namespace detail
} // namespace DuiLib
