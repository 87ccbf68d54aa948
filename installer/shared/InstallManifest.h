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
//   dir   a folder the installer made (removed once empty)
//   data  a folder the programs fill while they run (logs, downloaded
//         pictures, update staging), removed with what it holds
class InstallManifest
{
public:
    // The file's name in the installation folder.
    static QString FileName();
    // The folders the programs fill at run time, relative to the folder.
    static QStringList DataFolders();

    void AddFile(const QString& path);
    void AddFolder(const QString& path);
    void AddData(const QString& path);
    // Adds every item of `other` that this list lacks.
    void Merge(const InstallManifest& other);

    const QStringList& Files() const { return m_files; }
    const QStringList& Folders() const { return m_folders; }
    const QStringList& Data() const { return m_data; }

    QByteArray ToText() const;
    // False when the text is not a manifest or one of its paths could reach
    // outside the folder (absolute, "..", a NUL byte): such a list is
    // refused whole.
    bool FromText(const QByteArray& text);

    // Reads / writes FileName() in `folder`.
    bool Load(const QString& folder);
    bool Save(const QString& folder) const;

private:
    QStringList m_files;
    QStringList m_folders;
    QStringList m_data;
};
