#pragma once

#include <QString>
#include <QStringList>

// The list of what an installation put into its folder, written by the
// installer beside the programs and read by the uninstaller, which removes
// only what the list names. A folder without a valid list is not an
// installation: nothing in it is removed.
//
// The file is UTF-8 text: a first line that marks it, then one line per
// item, "<kind> <path>" with a path relative to the installation folder:
//   file  a file the installer wrote
//   dir   a folder the installer made (removed once empty); a folder that
//         was there before is never listed, so it stays
//   data  a folder the programs fill while they run (logs, downloaded
//         pictures, update staging) that the installer made, removed with
//         what it holds; one the user had before is not listed
//   menu  a folder outside the installation that the installer made for
//         its launchers (an absolute path), removed once empty
//   above a folder above the installation folder that the installer made on
//         the way to it (an absolute path), removed once empty
class InstallManifest
{
public:
    // The file's name in the installation folder.
    static QString FileName();
    // The folders the programs fill at run time, relative to the folder.
    static QStringList DataFolders();
    // The programs an installation puts into its folder, relative to it:
    // the client, the update program and the uninstaller. Only a process
    // running exactly one of them is ever ended.
    static QStringList Programs();

    void AddFile(const QString& path);
    // A file that is not the installation's after all (put back as it was).
    void RemoveFile(const QString& path);
    void AddFolder(const QString& path);
    void AddData(const QString& path);
    void AddLauncherFolder(const QString& absolutePath);
    void AddFolderAbove(const QString& absolutePath);
    // Adds every item of `other` that this list lacks.
    void Merge(const InstallManifest& other);

    const QStringList& Files() const { return m_files; }
    const QStringList& Folders() const { return m_folders; }
    const QStringList& Data() const { return m_data; }
    const QStringList& LauncherFolders() const { return m_launcherFolders; }
    const QStringList& FoldersAbove() const { return m_foldersAbove; }
    // The programs of Programs() that this list names as installed files.
    QStringList ListedPrograms() const;

    QByteArray ToText() const;
    // False when the text is not a manifest or one of its paths could reach
    // outside the folder (absolute, "..", a NUL byte), or a launcher folder
    // or a folder above is not a plain absolute path: such a list is
    // refused whole.
    bool FromText(const QByteArray& text);

    // Reads / writes FileName() in `folder`.
    bool Load(const QString& folder);
    bool Save(const QString& folder) const;

private:
    QStringList m_files;
    QStringList m_folders;
    QStringList m_data;
    QStringList m_launcherFolders;
    QStringList m_foldersAbove;
};
