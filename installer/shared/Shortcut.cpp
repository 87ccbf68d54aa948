#include "Shortcut.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtDebug>

namespace ShortcutText {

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

bool CreateShortcut(const QString& target, const QString& linkPath, const QString& workDir,
                    const QString& description, const QString& icon)
{
    const QString name = QFileInfo(linkPath).completeBaseName();
    QString text;
    text += QLatin1String("[Desktop Entry]\n");
    text += QLatin1String("Type=Application\n");
    text += QLatin1String("Version=1.0\n");
    text += QLatin1String("Name=") + ShortcutText::desktopEntryString(name) + QLatin1Char('\n');
    text += QLatin1String("Comment=") + ShortcutText::desktopEntryString(description) +
            QLatin1Char('\n');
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

bool ShortcutBelongsTo(const QString& link, const QString& installDir)
{
    QFile file(link);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024) {
        return false;
    }
    const QString text = QString::fromUtf8(file.readAll());
    for (const InstalledShortcut& shortcut : ShortcutsFor(installDir)) {
        if (QFileInfo(shortcut.link).fileName() == QFileInfo(link).fileName() &&
            text.contains(QLatin1String("\nExec=") +
                          ShortcutText::desktopEntryExec(shortcut.target) + QLatin1Char('\n'))) {
            return true;
        }
    }
    return false;
}

bool ShortcutMayBeWritten(const QString& link, const QString& installDir)
{
    const QFileInfo info(link);
    if (info.isSymLink()) {
        return false;
    }
    return !info.exists() || (info.isFile() && ShortcutBelongsTo(link, installDir));
}

int RemoveShortcutsOf(const QString& installDir)
{
    int removed = 0;
    for (const InstalledShortcut& shortcut : ShortcutsFor(installDir)) {
        if (ShortcutBelongsTo(shortcut.link, installDir) && QFile::remove(shortcut.link)) {
            ++removed;
        }
    }
    return removed;
}
