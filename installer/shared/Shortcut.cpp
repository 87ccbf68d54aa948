/*
 * Writes, recognises and removes the desktop entry files that start an installation's programs.
 * ShortcutsFor works out where the launchers go and what they start, and the ownership checks
 * compare files on disk with that list. Ownership is not stored anywhere: a launcher belongs to an
 * installation when its file name and its Exec line match what CreateShortcut would write, so the
 * writing and the reading side must change together. LinkToWrite picks the name for a launcher,
 * falling back to numbered names, and RemoveShortcutsOf goes through the same names again.
 */
#include "Shortcut.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtDebug>

namespace ShortcutText {

// Keeps a value on its one line: a line break in a folder name would otherwise end the value and
// start a new key.
QString desktopEntryString(const QString& value)
{
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Escapes twice, and programOf undoes it in the reverse order: the quoting comes first, then the
// string escapes double each backslash it added. The path /opt/a$b is quoted as "/opt/a\$b" and
// written as "/opt/a\\$b".
QString desktopEntryExec(const QString& program)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
        }
        // A lone '%' would be read as a field code.
        quoted += c == QLatin1Char('%') ? QStringLiteral("%%") : QString(c);
    }
    quoted += QLatin1Char('"');
    return desktopEntryString(quoted);
}

} // namespace ShortcutText

// The folder of linkPath must exist, as QSaveFile does not make it. The text goes to a temporary
// file that commit renames, so a failed write leaves an earlier launcher as it was.
bool CreateShortcut(const QString& target, const QString& linkPath, const QString& workDir,
                    const QString& description, const QString& icon)
{
    // Drops the last suffix only, so the numbered file "Lumo直播 (2).desktop" shows the name "Lumo直播
    // (2)".
    const QString name = QFileInfo(linkPath).completeBaseName();
    QString text;
    text += QLatin1String("[Desktop Entry]\n");
    text += QLatin1String("Type=Application\n");
    text += QLatin1String("Version=1.0\n");
    text += QLatin1String("Name=") + ShortcutText::desktopEntryString(name) + QLatin1Char('\n');
    text += QLatin1String("Comment=") + ShortcutText::desktopEntryString(description) +
            QLatin1Char('\n');
    // ShortcutBelongsTo searches for this line with a line break before and after it, so it must
    // not become the first line or lose its end.
    text += QLatin1String("Exec=") + ShortcutText::desktopEntryExec(target) + QLatin1Char('\n');
    text += QLatin1String("Path=") + ShortcutText::desktopEntryString(workDir) + QLatin1Char('\n');
    if (!icon.isEmpty()) {
        text += QLatin1String("Icon=") + ShortcutText::desktopEntryString(icon) + QLatin1Char('\n');
    }
    text += QLatin1String("Terminal=false\n");

    QSaveFile file(linkPath);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "cannot write the shortcut" << linkPath << file.errorString();
        return false;
    }
    // A write error is remembered by QSaveFile and makes commit fail below.
    file.write(text.toUtf8());
    // Desktops start only launchers marked as executable.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                        QFileDevice::ExeOther);
    if (!file.commit()) {
        qWarning() << "cannot write the shortcut" << linkPath << file.errorString();
        return false;
    }
    return true;
}

namespace {

// A folder with or without a final '/' gives the same path. That matters for installDir, because
// ShortcutBelongsTo compares the resulting Exec line as text.
QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

QString ProductIconOf(const QString& installDir)
{
    return joined(installDir, QStringLiteral("Lumo.png"));
}

std::vector<InstalledShortcut> ShortcutsFor(const QString& installDir)
{
    const QString icon = ProductIconOf(installDir);
    const QString product = QString::fromUtf8("Lumo直播");
    const QString client =
        joined(joined(installDir, QStringLiteral("bin")), QStringLiteral("Lumo"));
    const QString clientFolder = joined(installDir, QStringLiteral("bin"));
    std::vector<InstalledShortcut> links;
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // An empty location means that Qt found no such folder: its launchers are left out, so the
    // list can be shorter than three or empty.
    if (!desktop.isEmpty()) {
        links.push_back(
            {joined(desktop, product + ".desktop"), client, clientFolder, product, icon, false});
    }
    const QString applications =
        QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    if (!applications.isEmpty()) {
        const QString menu = joined(applications, QStringLiteral("Lumo"));
        links.push_back(
            {joined(menu, product + ".desktop"), client, clientFolder, product, icon, true});
        links.push_back({joined(menu, QString::fromUtf8("卸载.desktop")),
                         joined(installDir, QStringLiteral("Remover")), installDir,
                         QString::fromUtf8("卸载Lumo直播"), icon, true});
    }
    return links;
}

namespace {

// Whether `name` is the launcher name `plain` or a numbered one of it.
bool isNameOf(const QString& name, const QString& plain)
{
    if (name == plain) {
        return true;
    }
    const QString base = QFileInfo(plain).completeBaseName();
    const QString suffix = QStringLiteral(".desktop");
    if (!name.startsWith(base + QStringLiteral(" (")) || !name.endsWith(QStringLiteral(")") + suffix)) {
        return false;
    }
    // Skips the base and " (", and leaves out those two characters, the ")" and the suffix. For
    // "Lumo直播 (2).desktop" that is 18 - 6 - 3 - 8 = 1 character from position 8: "2".
    const QString digits = name.mid(base.size() + 2, name.size() - base.size() - 3 - suffix.size());
    bool ok = false;
    const int number = digits.toInt(&ok);
    // The number is turned back into text to refuse other spellings, such as "02" or "+2", which
    // NumberedLink never produces. Empty brackets fail in toInt.
    return ok && number >= 2 && number <= kMaxNumberedLink && digits == QString::number(number);
}

// The program a launcher file starts, its Exec key read back the way
// desktopEntryExec wrote it; empty when it is not one program in quotes.
QString programOf(const QString& text)
{
    // The line break in front keeps keys such as TryExec from matching; it also means that an Exec
    // on the very first line is not found.
    const int at = text.indexOf(QLatin1String("\nExec="));
    if (at < 0) {
        return {};
    }
    const int from = at + 6;
    const int end = text.indexOf(QLatin1Char('\n'), from);
    const QString value = text.mid(from, end < 0 ? -1 : end - from);
    // The desktop entry string's escapes first, then the quoting.
    QString quoted;
    // An escape takes two characters, so i moves on twice. A single backslash at the very end has
    // nothing to escape and is kept as it is.
    for (int i = 0; i < value.size(); ++i) {
        if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value.at(++i);
            quoted += next == QLatin1Char('n')   ? QChar('\n')
                      : next == QLatin1Char('t') ? QChar('\t')
                      : next == QLatin1Char('r') ? QChar('\r')
                                                 : next;
        } else {
            quoted += value.at(i);
        }
    }
    // The size check comes first because a lone quote both starts and ends the text.
    if (quoted.size() < 2 || !quoted.startsWith(QLatin1Char('"')) ||
        !quoted.endsWith(QLatin1Char('"'))) {
        return {};
    }
    QString program;
    const QString inner = quoted.mid(1, quoted.size() - 2);
    // Undoes the quoting: a backslash gives way to the character after it, and "%%" becomes one
    // '%'. A single '%' is kept.
    for (int i = 0; i < inner.size(); ++i) {
        const QChar c = inner.at(i);
        if (c == QLatin1Char('\\') && i + 1 < inner.size()) {
            program += inner.at(++i);
        } else if (c == QLatin1Char('%') && i + 1 < inner.size() &&
                   inner.at(i + 1) == QLatin1Char('%')) {
            program += c;
            ++i;
        } else {
            program += c;
        }
    }
    return program;
}

QString readLauncher(const QString& link)
{
    QFile file(link);
    // A link is refused even when it leads to a real launcher, so that the file judged is the one
    // at this path. A failed read and an empty file both give an empty text, which callers take as
    // no launcher.
    if (QFileInfo(link).isSymLink() || !file.open(QIODevice::ReadOnly) ||
        file.size() > 64 * 1024) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString NumberedLink(const QString& link, int number)
{
    const QFileInfo info(link);
    return joined(info.path(),
                  info.completeBaseName() + QStringLiteral(" (%1).desktop").arg(number));
}

bool ShortcutBelongsTo(const QString& link, const QString& installDir)
{
    const QString text = readLauncher(link);
    if (text.isEmpty()) {
        return false;
    }
    for (const InstalledShortcut& shortcut : ShortcutsFor(installDir)) {
        // Name and program must match the same entry: a file with the uninstaller's name that
        // starts the client does not belong. The whole Exec line is compared, so one with an added
        // argument no longer matches. The folder of the link is not compared.
        if (isNameOf(QFileInfo(link).fileName(), QFileInfo(shortcut.link).fileName()) &&
            text.contains(QLatin1String("\nExec=") +
                          ShortcutText::desktopEntryExec(shortcut.target) + QLatin1Char('\n'))) {
            return true;
        }
    }
    return false;
}

QString InstallationOfLauncher(const QString& link)
{
    const QString program = programOf(readLauncher(link));
    for (const QString& tail : {QStringLiteral("/bin/Lumo"), QStringLiteral("/Remover")}) {
        // Needs something in front of the tail: /opt/Lumo/bin/Lumo gives /opt/Lumo, while a bare
        // /bin/Lumo would give an empty folder. The ending alone proves little, so
        // ShortcutBelongsTo then checks the name and the full line.
        if (program.endsWith(tail) && program.size() > tail.size()) {
            const QString folder = program.left(program.size() - tail.size());
            if (ShortcutBelongsTo(link, folder)) {
                return folder;
            }
        }
    }
    return {};
}

bool ShortcutMayBeWritten(const QString& link, const QString& installDir)
{
    const QFileInfo info(link);
    // Asked before exists(), which follows links: a link to a missing file would count as nothing
    // there.
    if (info.isSymLink()) {
        return false;
    }
    return !info.exists() || (info.isFile() && ShortcutBelongsTo(link, installDir));
}

QString LinkToWrite(const InstalledShortcut& shortcut, const QString& installDir)
{
    if (ShortcutMayBeWritten(shortcut.link, installDir)) {
        return shortcut.link;
    }
    if (InstallationOfLauncher(shortcut.link).isEmpty()) {
        return {}; // the user's own file (or a link): it stays, and holds the name
    }
    // The first free name is only remembered while the search goes on, since a later number may
    // hold this installation's own launcher. With (2) free and (3) ours, (3) is returned and no
    // second launcher appears. When the names up to kMaxNumberedLink are taken by others, the
    // result is empty.
    QString free;
    for (int number = 2; number <= kMaxNumberedLink; ++number) {
        const QString numbered = NumberedLink(shortcut.link, number);
        const QFileInfo info(numbered);
        if (info.isFile() && !info.isSymLink() && ShortcutBelongsTo(numbered, installDir)) {
            return numbered; // ours from an earlier run
        }
        if (free.isEmpty() && !info.exists() && !info.isSymLink()) {
            free = numbered;
        }
    }
    return free;
}

int RemoveShortcutsOf(const QString& installDir)
{
    int removed = 0;
    for (const InstalledShortcut& shortcut : ShortcutsFor(installDir)) {
        QStringList names{shortcut.link};
        // Tries the numbers up to the limit without stopping at a gap, because (3) can be ours
        // when (2) is gone or belongs to another installation.
        for (int number = 2; number <= kMaxNumberedLink; ++number) {
            names << NumberedLink(shortcut.link, number);
        }
        for (const QString& link : qAsConst(names)) {
            if (ShortcutBelongsTo(link, installDir) && QFile::remove(link)) {
                ++removed;
            }
        }
    }
    return removed;
}
