#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What updates wrote into an installation, so that the uninstaller removes
// it with what the installer wrote: "update.record" in the client's root
// (the parent of bin), merged run after run. UTF-8 text, a first line that
// marks it, then one line per item:
//   file <path>                   a file an update put in place, relative
//                                 to the root ('/' separated)
//   dir <path>                    a folder an update made for its files
//   cache <absolute folder>       the update manager's download folder
//   cache-made <absolute folder>  the same, when the manager created it
class UpdateRecord
{
public:
    static QString FileName();
    static QByteArray Header();

    void addFile(const QString& path);
    void addFolder(const QString& path);
    // A folder once recorded as made stays so.
    void addCache(const QString& folder, bool made);

    const QStringList& files() const { return m_files; }
    const QStringList& folders() const { return m_folders; }

    QByteArray toText() const;
    // False (and empty) when the text is not such a record.
    bool fromText(const QByteArray& text);
    bool load(const QString& root);
    bool save(const QString& root) const;

private:
    QStringList m_files;
    QStringList m_folders;
    QStringList m_caches;
    QStringList m_madeCaches;
};
