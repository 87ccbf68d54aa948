#pragma once

// The names of the files that the installation's programs create in a
// folder they write at run time (the client's and the update program's
// logs in bin/log), recorded in ".written" in that folder before each file
// is made, so that the uninstaller removes those and leaves every other
// file there as the user's. Header only: the update program and the
// uninstaller, which load no library of the installation, use it too.
//
// UTF-8 text: a first line that marks it, then one name a line.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace writtenrecord {

inline QString fileName()
{
    return QStringLiteral(".written");
}

inline QByteArray header()
{
    return QByteArrayLiteral("# Lumo written files 1");
}

// Records that a file named `name` is about to be made in `folder` (which
// exists). One append, so that programs writing at once never mix lines.
inline void recordCreation(const QString& folder, const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\n'))) {
        return;
    }
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + fileName());
    const int fd =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    struct stat st
    {
    };
    QByteArray line = name.toUtf8() + '\n';
    if (::fstat(fd, &st) == 0 && st.st_size == 0) {
        line.prepend(header() + '\n');
    }
    const ssize_t written = ::write(fd, line.constData(), static_cast<size_t>(line.size()));
    static_cast<void>(written); // a log without its record is the user's: nothing worse
    ::close(fd);
}

// Records `path` (a file about to be written) when it does not exist yet.
inline void recordIfNew(const QString& path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0) {
        return;
    }
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    recordCreation(slash < 0 ? QStringLiteral(".") : path.left(slash), path.mid(slash + 1));
}

// The names recorded in `folder`; none when there is no record.
inline QStringList read(const QString& folder)
{
    QFile file(folder + QLatin1Char('/') + fileName());
    constexpr qint64 kMaxSize = 4 * 1024 * 1024;
    QStringList names;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSize) {
        return names;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.isEmpty() || lines.first() != header()) {
        return names;
    }
    for (const QByteArray& line : lines) {
        if (!line.isEmpty() && line != header()) {
            names << QString::fromUtf8(line);
        }
    }
    return names;
}

} // namespace writtenrecord
