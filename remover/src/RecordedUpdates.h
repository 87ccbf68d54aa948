#pragma once

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>

class InstallManifest;

// What updates wrote into an installation after the installer, as the
// update program records it in "update.record" in the installation folder
// (lumoupdate/src/UpdateRecord.h): the files it put in place and the
// folders it made there, and the update manager's download folders outside
// it. The uninstaller removes them with what the installer wrote.
class RecordedUpdates
{
public:
    static QString FileName();

    // Reads the record of `folder`; none (nothing recorded) when it is
    // missing or not such a record.
    static RecordedUpdates Load(const QString& folder);

    // Lists the recorded files and folders, and the record itself, as the
    // installation's: they are then removed as the installer's are (a path
    // that could lead outside the folder is dropped by the manifest).
    void AddTo(InstallManifest* manifest) const;

    // Removes what the update manager keeps in its download folders (the
    // two file lists, the folder it holds root files in, and each recorded
    // download that still has its recorded MD5: a package, the package's
    // list), and each folder once empty when the manager made it. Nothing
    // is followed through a link.
    void RemoveDownloads() const;

    // Whether the file at `path` (relative to the installation folder; at
    // `absolute` on disk) is one an update staged: recorded with the MD5
    // it still has, or the partial download of such a file (its name with
    // ".tmp" or ".cfg"). A file of the user's under such a name, with
    // other bytes, is not.
    bool Staged(const QString& path, const QString& absolute) const;

    bool present() const { return m_present; }
    const QStringList& files() const { return m_files; }
    const QStringList& folders() const { return m_folders; }

private:
    bool m_present = false;
    QStringList m_files;
    QStringList m_folders;
    QStringList m_downloads;
    QStringList m_madeDownloads;
    QHash<QString, QString> m_staged;         // path -> MD5
    QList<QPair<QString, QString>> m_fetched; // absolute path, MD5 or "-"
};
