#pragma once

#include <QByteArray>
#include <QMap>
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
//   staged <md5> <path>           a file the update manager stages below
//                                 the root (temp/...), with its MD5
//   download <md5> <absolute>     a file the manager downloads outside the
//                                 root (its lists, a package); "-" for an
//                                 MD5 not known beforehand
// The manager records what it stages and downloads before it writes it.
class UpdateRecord
{
public:
    static QString FileName();
    static QByteArray Header();

    void addFile(const QString& path);
    void addFolder(const QString& path);
    // A folder once recorded as made stays so.
    void addCache(const QString& folder, bool made);

    // A file about to be staged (`path` relative to the root) with the MD5
    // it will have.
    void addStaged(const QString& path, const QString& md5);
    // A file about to be downloaded outside the root; an empty MD5 when it
    // is not known beforehand.
    void addDownload(const QString& absolutePath, const QString& md5);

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
    QMap<QString, QString> m_staged;    // path -> MD5
    QMap<QString, QString> m_downloads; // absolute path -> MD5 or "-"
};
