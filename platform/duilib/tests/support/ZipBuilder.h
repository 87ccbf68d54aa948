#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace testsupport {

// Builds a zip archive in memory for tests, with the entry kinds the readers
// must handle: files (deflated or stored), folders, links, and names exactly
// as given (also unsafe ones, NUL bytes included).
class ZipBuilder
{
public:
    ZipBuilder& file(const QString& name, const QByteArray& data, unsigned mode = 0644);
    ZipBuilder& storedFile(const QString& name, const QByteArray& data);
    ZipBuilder& directory(const QString& name);
    ZipBuilder& symlink(const QString& name, const QByteArray& target);
    // A file written by a tool that records no Unix attributes.
    ZipBuilder& dosFile(const QString& name, const QByteArray& data);
    // Names are written without the flag that marks them as UTF-8, as older
    // tools do.
    ZipBuilder& unflaggedNames();

    // The archive's bytes; empty when the zip writer failed.
    QByteArray build() const;

private:
    struct Item
    {
        QString name;
        QByteArray data;
        unsigned unixMode = 0; // type and permission bits; 0: no Unix attributes
        bool stored = false;
    };
    std::vector<Item> m_items;
    bool m_unflagged = false;
};

// Where in `archive` the data of the entry `name` begins (after its local
// header), so that a test can damage it; -1 when not found.
int entryDataOffset(const QByteArray& archive, const QByteArray& name);

} // namespace testsupport
