/*
 * Writes zip archives for the tests through minizip and finds where an entry's data begins, so
 * that a test can damage it. The adding methods only queue an item and return the builder, which
 * lets calls be chained; build() then writes the queue in order to a temporary file and returns
 * its bytes, or an empty array on failure. Names containing NUL bytes pass through the writer
 * under a substitute name and are restored in the finished bytes.
 */
#include "ZipBuilder.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <zip.h>

namespace testsupport {

namespace {

// Replaces the name `standIn` by `real` (of the same length) in the local
// and the central headers of `archive`.
void putBackName(QByteArray* archive, const QByteArray& standIn, const QByteArray& real)
{
    // The offsets are those of the zip headers: the name length and the name sit at 26 and 30 in a
    // local header, and at 28 and 46 in a central one.
    const struct
    {
        QByteArray signature;
        int lengthAt;
        int nameAt;
    } headers[] = {{QByteArray("PK\x03\x04", 4), 26, 30}, {QByteArray("PK\x01\x02", 4), 28, 46}};
    for (const auto& header : headers) {
        int at = 0;
        while ((at = archive->indexOf(header.signature, at)) >= 0 &&
               at + header.nameAt <= archive->size()) {
            const int length =
                static_cast<unsigned char>(archive->at(at + header.lengthAt)) |
                (static_cast<unsigned char>(archive->at(at + header.lengthAt + 1)) << 8);
            if (length == standIn.size() && archive->mid(at + header.nameAt, length) == standIn) {
                // Equal lengths keep every later byte in place, so the offsets stored in the
                // archive stay valid.
                archive->replace(at + header.nameAt, length, real);
            }
            // Steps past this signature; otherwise the search would find it again for ever.
            at += 4;
        }
    }
}

} // namespace

ZipBuilder& ZipBuilder::file(const QString& name, const QByteArray& data, unsigned mode)
{
    m_items.push_back({name, data, S_IFREG | mode, false});
    return *this;
}

ZipBuilder& ZipBuilder::storedFile(const QString& name, const QByteArray& data)
{
    m_items.push_back({name, data, S_IFREG | 0644, true});
    return *this;
}

ZipBuilder& ZipBuilder::directory(const QString& name)
{
    m_items.push_back({name, {}, S_IFDIR | 0755, true});
    return *this;
}

ZipBuilder& ZipBuilder::symlink(const QString& name, const QByteArray& target)
{
    m_items.push_back({name, target, S_IFLNK | 0777, true});
    return *this;
}

ZipBuilder& ZipBuilder::dosFile(const QString& name, const QByteArray& data)
{
    // Mode 0 makes build() record the entry as made on DOS, without Unix permissions.
    m_items.push_back({name, data, 0, false});
    return *this;
}

ZipBuilder& ZipBuilder::unflaggedNames()
{
    // Applies to the whole archive, including items added before this call.
    m_unflagged = true;
    return *this;
}

QByteArray ZipBuilder::build() const
{
    // The zip writer takes names as C strings: a name with NUL bytes is
    // written with a stand-in byte of the same length and put back in the
    // finished archive (names are outside every checksum).
    std::vector<std::pair<QByteArray, QByteArray>> patches;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        return {};
    }
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("archive.zip")));
    zipFile zip = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    if (!zip) {
        return {};
    }
    bool ok = true;
    for (const Item& item : m_items) {
        zip_fileinfo info{};
        // Unix modes sit in the upper 16 bits: a regular file with 0755 is 0x81ED and is stored as
        // 0x81ED0000.
        info.external_fa = static_cast<uLong>(item.unixMode) << 16;
        // The high byte names the system, 3 for Unix and 0 for DOS; the low byte 20 means version
        // 2.0 of the format.
        const uLong madeBy = item.unixMode != 0 ? (3u << 8) | 20u : 20u;
        QByteArray name = item.name.toUtf8();
        if (name.contains('\0')) {
            const QByteArray real = name;
            name.replace('\0', '\x7f');
            patches.emplace_back(name, real);
        }
        const int method = item.stored ? 0 : Z_DEFLATED;
        // The negative window size asks for raw deflate data without a zlib header, as zip
        // requires. Flag 0x800 marks the name as UTF-8.
        if (zipOpenNewFileInZip4_64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    method, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8,
                                    Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, m_unflagged ? 0 : 0x800,
                                    0) != ZIP_OK) {
            ok = false;
            break;
        }
        if (!item.data.isEmpty() &&
            zipWriteInFileInZip(zip, item.data.constData(),
                                static_cast<unsigned>(item.data.size())) != ZIP_OK) {
            ok = false;
        }
        if (zipCloseFileInZip(zip) != ZIP_OK) {
            ok = false;
        }
    }
    // zipClose() stands first so that it runs even after an entry has failed; it also writes the
    // central directory.
    if (zipClose(zip, nullptr) != ZIP_OK || !ok) {
        return {};
    }
    QFile file(QFile::decodeName(path));
    QByteArray archive = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    for (const auto& [standIn, real] : patches) {
        putBackName(&archive, standIn, real);
    }
    return archive;
}

// Gives the offset of the first stored or compressed byte, or -1 if no local header has this name.
// With the header at 0, the name "bad.txt" and no extra field, that is 30 + 7 + 0 = 37.
int entryDataOffset(const QByteArray& archive, const QByteArray& name)
{
    // Local header: signature, 26 bytes of fields, the name, the extra field.
    int at = 0;
    while ((at = archive.indexOf(QByteArray("PK\x03\x04", 4), at)) >= 0) {
        if (at + 30 > archive.size()) {
            return -1;
        }
        auto u16 = [&](int offset) {
            return static_cast<unsigned char>(archive[at + offset]) |
                   (static_cast<unsigned char>(archive[at + offset + 1]) << 8);
        };
        const int nameLength = u16(26);
        const int extraLength = u16(28);
        if (archive.mid(at + 30, nameLength) == name) {
            return at + 30 + nameLength + extraLength;
        }
        at += 4;
    }
    return -1;
}

} // namespace testsupport
