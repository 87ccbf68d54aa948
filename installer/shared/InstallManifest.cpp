#include "InstallManifest.h"

#include "ZipEntryName.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

const char kHeader[] = "# Lumo installation manifest 1";

// The path in its one spelling ('/' separated, no "." or empty parts);
// empty when it could reach outside the folder.
QString normalised(const QString& path)
{
    QStringList parts;
    if (!DuiLib::detail::splitEntryName(path, &parts)) {
        return {};
    }
    return parts.join(QLatin1Char('/'));
}

// An absolute path in its one spelling, below the root: a launcher folder.
bool plainAbsolute(const QString& path)
{
    return path.size() > 1 && path.startsWith(QLatin1Char('/')) && !path.contains(QChar(0)) &&
           QDir::cleanPath(path) == path;
}

void addOnce(QStringList* list, const QString& path)
{
    const QString clean = normalised(path);
    if (!clean.isEmpty() && !list->contains(clean)) {
        list->append(clean);
    }
}

} // namespace

QString InstallManifest::FileName()
{
    return QStringLiteral("install.manifest");
}

QStringList InstallManifest::DataFolders()
{
    // The client's logs and its pictures, shipped and downloaded (it runs in
    // bin/ and downloads heads into skin/image/, gifts into skin/gift/), and
    // the update program's staging and backup folders beside bin/.
    return {QStringLiteral("bin/log"), QStringLiteral("bin/skin"), QStringLiteral("temp"),
            QStringLiteral("backup")};
}

QStringList InstallManifest::Programs()
{
    return {QStringLiteral("bin/Lumo"), QStringLiteral("LumoUpdate"), QStringLiteral("Remover")};
}

QStringList InstallManifest::ListedPrograms() const
{
    QStringList listed;
    for (const QString& program : Programs()) {
        if (m_files.contains(program)) {
            listed << program;
        }
    }
    return listed;
}

// A file's or a folder's own line only: the folders on its way may have
// been there before, and are listed only when the installer made them.
void InstallManifest::AddFile(const QString& path)
{
    addOnce(&m_files, path);
}

void InstallManifest::RemoveFile(const QString& path)
{
    m_files.removeAll(normalised(path));
}

void InstallManifest::AddFolder(const QString& path)
{
    addOnce(&m_folders, path);
}

void InstallManifest::AddData(const QString& path)
{
    addOnce(&m_data, path);
}

void InstallManifest::AddLauncherFolder(const QString& absolutePath)
{
    if (plainAbsolute(absolutePath) && !m_launcherFolders.contains(absolutePath)) {
        m_launcherFolders.append(absolutePath);
    }
}

void InstallManifest::AddFolderAbove(const QString& absolutePath)
{
    if (plainAbsolute(absolutePath) && !m_foldersAbove.contains(absolutePath)) {
        m_foldersAbove.append(absolutePath);
    }
}

void InstallManifest::Merge(const InstallManifest& other)
{
    for (const QString& path : other.m_files) {
        AddFile(path);
    }
    for (const QString& path : other.m_folders) {
        AddFolder(path);
    }
    for (const QString& path : other.m_data) {
        AddData(path);
    }
    for (const QString& path : other.m_launcherFolders) {
        AddLauncherFolder(path);
    }
    for (const QString& path : other.m_foldersAbove) {
        AddFolderAbove(path);
    }
}

QByteArray InstallManifest::ToText() const
{
    QByteArray text = QByteArray(kHeader) + '\n';
    const auto add = [&text](const char* kind, const QStringList& paths) {
        for (const QString& path : paths) {
            text += QByteArray(kind) + ' ' + path.toUtf8() + '\n';
        }
    };
    add("file", m_files);
    add("dir", m_folders);
    add("data", m_data);
    add("menu", m_launcherFolders);
    add("above", m_foldersAbove);
    return text;
}

bool InstallManifest::FromText(const QByteArray& text)
{
    m_files.clear();
    m_folders.clear();
    m_data.clear();
    m_launcherFolders.clear();
    m_foldersAbove.clear();
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.first() != kHeader) {
        return false;
    }
    InstallManifest read;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        if (line.isEmpty()) {
            continue;
        }
        const int space = line.indexOf(' ');
        const QByteArray kind = line.left(space);
        // Every byte is kept, a NUL byte too, so that it is refused below.
        const QByteArray raw = line.mid(space + 1);
        const QString path = QString::fromUtf8(raw.constData(), raw.size());
        if (space > 0 && (kind == "menu" || kind == "above")) {
            if (!plainAbsolute(path)) {
                return false;
            }
            if (kind == "menu") {
                read.AddLauncherFolder(path);
            } else {
                read.AddFolderAbove(path);
            }
            continue;
        }
        if (space <= 0 || normalised(path).isEmpty()) {
            return false;
        }
        if (kind == "file") {
            read.AddFile(path);
        } else if (kind == "dir") {
            read.AddFolder(path);
        } else if (kind == "data") {
            read.AddData(path);
        } else {
            return false;
        }
    }
    *this = read;
    return true;
}

bool InstallManifest::Load(const QString& folder)
{
    QFile file(QDir(folder).filePath(FileName()));
    // Far larger than any real list: a huge file is not ours.
    constexpr qint64 kMaxSize = 16 * 1024 * 1024;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSize) {
        return false;
    }
    return FromText(file.readAll());
}

bool InstallManifest::Save(const QString& folder) const
{
    QSaveFile file(QDir(folder).filePath(FileName()));
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(ToText());
    return file.commit();
}
