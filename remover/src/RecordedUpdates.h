#pragma once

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
    // two file lists and the folder it holds root files in), and each
    // folder once empty when the manager made it. Nothing is followed
    // through a link.
    void RemoveDownloads() const;

    bool present() const { return m_present; }
    const QStringList& files() const { return m_files; }
    const QStringList& folders() const { return m_folders; }

private:
    bool m_present = false;
    QStringList m_files;
    QStringList m_folders;
    QStringList m_downloads;
    QStringList m_madeDownloads;
};
