#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The list of a staged tree that the update manager writes into the
// staging folder (under a name of its own, which is no staged file) once every file of the new version is staged and checked:
// each file's path below the staging folder, its size and its MD5, as the
// manager verified them against the version's list. The update program
// moves nothing unless the staging folder holds exactly these files.
//
// The file is UTF-8 text: a first line that marks it, then one line per
// item, fields separated by one space (the path, last, may hold spaces):
//   version <version>             the version staged
//   file <md5> <size> <path>      a staged file, path relative to the
//                                 staging folder ('/' separated)
//   root <name>                   a file of the client's root that the
//                                 manager put in place for this version
//   cache <absolute folder>       the manager's download folder, with
//   cache-made <absolute folder>  "-made" when the manager created it
class StagedList
{
public:
    struct File
    {
        QString path;
        qint64 size = 0;
        QString md5; // lower-case hexadecimal
    };

    // The list's place in a staging folder: FileName() at its top. It goes
    // with the folder (an uninstaller removes the staging folder whole).
    static QString PathFor(const QString& staging);
    static QString FileName();
    static QByteArray Header();

    // False when the text is not such a list, or a path could lead outside
    // the staging folder (absolute, ".", "..", empty parts, a backslash).
    bool FromText(const QByteArray& text);
    bool Load(const QString& path);

    QString version() const { return m_version; }
    const QList<File>& files() const { return m_files; }
    const QStringList& rootFiles() const { return m_rootFiles; }
    QString cacheFolder() const { return m_cacheFolder; }
    bool cacheFolderMade() const { return m_cacheMade; }

    // Compares the staging folder with the list: empty when it holds
    // exactly the listed files (none missing, none more) with their sizes
    // and digests; otherwise what differs first, for the log.
    QString mismatch(const QString& staging, const QStringList& stagedFiles) const;

private:
    QString m_version;
    QList<File> m_files;
    QStringList m_rootFiles;
    QString m_cacheFolder;
    bool m_cacheMade = false;
};
