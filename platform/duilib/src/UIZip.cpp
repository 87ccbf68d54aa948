/*
 * Reads a zip archive held in memory through minizip and unpacks entries into a byte array or into
 * files below a base folder. OpenZip copies the entry list once; later calls address entries by
 * index and jump to the stored position. Unpacking to a file also needs SetUnzipBaseDir first:
 * folders are opened one by one relative to descriptors, the data goes to a temporary file, and a
 * rename gives it its final name. All unpacking shares the one minizip handle and its current
 * position, so a reader must not unpack two entries at once.
 */
#include "UIZip.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QTextCodec>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <vector>

namespace DuiLib {

// Named, not anonymous: CZipReader::Impl holds these types, and a class
// whose members have internal linkage draws a warning in a unity build.
namespace zipio {

// The archive bytes seen as a seekable stream for the zip library.
struct MemoryStream
{
    const char* data = nullptr;
    ZPOS64_T size = 0;
    ZPOS64_T pos = 0;
};

// minizip passes on the "path" given to unzOpen2_64, which here is the address of the
// MemoryStream; returning it makes it the stream argument of the other callbacks.
voidpf ZCALLBACK memOpen(voidpf, const void* stream, int)
{
    return const_cast<void*>(stream);
}

uLong ZCALLBACK memRead(voidpf, voidpf stream, void* buf, uLong size)
{
    auto* s = static_cast<MemoryStream*>(stream);
    // Reading past the end gives a short count: with size 100 and pos 90, a request for 20 bytes
    // returns 10, the next one 0.
    const ZPOS64_T left = s->pos < s->size ? s->size - s->pos : 0;
    const uLong n = static_cast<uLong>(std::min<ZPOS64_T>(left, size));
    std::memcpy(buf, s->data + s->pos, n);
    s->pos += n;
    return n;
}

uLong ZCALLBACK memWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK memTell(voidpf, voidpf stream)
{
    return static_cast<MemoryStream*>(stream)->pos;
}

long ZCALLBACK memSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* s = static_cast<MemoryStream*>(stream);
    ZPOS64_T base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = s->pos;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = s->size;
        break;
    default:
        return -1;
    }
    // Written as a subtraction because base + offset could wrap around. With size 100 and base 60,
    // an offset of 40 is allowed and lands on the end, while 50 is refused since 60 > 50. The
    // position stays unchanged on failure.
    if (offset > s->size || base > s->size - offset) {
        return -1;
    }
    s->pos = base + offset;
    return 0;
}

// Nothing to release: the bytes belong to CZipReader::Impl.
int ZCALLBACK memClose(voidpf, voidpf)
{
    return 0;
}
int ZCALLBACK memError(voidpf, voidpf)
{
    return 0;
}

constexpr int kUnixHost = 3;

struct Entry
{
    // Place in the archive's directory, which lets inflate() jump to the entry without walking the
    // list.
    unz64_file_pos pos{};
    QString name;
    // Size the archive declares; inflate() holds the real data to it.
    qint64 size = 0;
    bool directory = false;
    bool linkOrSpecial = false; // link, device, pipe: never written
    bool encrypted = false;
    bool executable = false;
};

QString decodeName(const QByteArray& raw, uLong flag)
{
    // Every byte of the name is kept, a NUL byte too, so that the name that
    // is checked is the name that would be written.
    if (flag & 0x800) {
        return QString::fromUtf8(raw.constData(), raw.size());
    }
    // Names without the UTF-8 flag are UTF-8 from most tools, the local code
    // page (GBK) from older Windows ones.
    QTextCodec::ConverterState state;
    const QString utf8 =
        QTextCodec::codecForName("UTF-8")->toUnicode(raw.constData(), raw.size(), &state);
    // GBK text is rarely valid UTF-8, which makes this test a usable switch: the bytes D6 D0 fail
    // as UTF-8, because D0 cannot follow D6, and are then read as one GBK character.
    if (state.invalidChars == 0) {
        return utf8;
    }
    if (QTextCodec* gbk = QTextCodec::codecForName("GBK")) {
        return gbk->toUnicode(raw);
    }
    return QString::fromLatin1(raw);
}

// Closes a descriptor when it goes out of scope.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }
    // Gives the descriptor up without closing it; from then on the caller has to close it.
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// write() may take only part of the data: if 4096 of 65536 bytes go out, the loop continues with
// the other 61440. A signal only causes a retry. On false, errno still tells the caller why.
bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Only the end record, saying there are no entries, and its comment.
bool isEmptyArchive(const QByteArray& data)
{
    if (data.size() < 22 || !data.startsWith(QByteArray("PK\x05\x06", 4))) {
        return false;
    }
    auto u16 = [&](int at) {
        return static_cast<int>(static_cast<unsigned char>(data[at]) |
                                (static_cast<unsigned char>(data[at + 1]) << 8));
    };
    // Bytes 4 to 19 hold the disk numbers, entry counts, and size and offset of the directory, all
    // zero when there are no entries.
    for (int at = 4; at < 20; ++at) {
        if (data[at] != 0) {
            return false;
        }
    }
    // The comment length must account for every remaining byte: 27 bytes of data need a length of
    // 5, and 22 bytes a length of 0.
    return u16(20) == data.size() - 22;
}

} // namespace zipio

using namespace zipio;

struct CZipReader::Impl
{
    // The stream points into this buffer, so it must not be changed while zip is open.
    QByteArray data;
    MemoryStream stream;
    unzFile zip = nullptr;
    bool opened = false; // also true for an archive without entries (zip stays null)
    std::vector<Entry> entries;
    Fd baseDir;
    int lastSystemError = 0; // of the last UnzipItem to a name

    ~Impl() { close(); }

    // The zip handle goes first, as it reads through the stream and the data that are cleared
    // after it. The base folder is kept and serves the next archive too.
    void close()
    {
        if (zip) {
            unzClose(zip);
            zip = nullptr;
        }
        opened = false;
        entries.clear();
        data.clear();
        stream = MemoryStream();
    }

    bool validIndex(int index) const
    {
        return opened && index >= 0 && static_cast<size_t>(index) < entries.size();
    }

    ZRESULT readEntries()
    {
        // A name length is a 16-bit field, so 65536 bytes hold the longest name and its
        // terminating NUL.
        std::vector<char> name(0x10000);
        int rc = unzGoToFirstFile(zip);
        while (rc == UNZ_OK) {
            unz_file_info64 info{};
            if (unzGetCurrentFileInfo64(zip, &info, name.data(), static_cast<uLong>(name.size()),
                                        nullptr, 0, nullptr, 0) != UNZ_OK) {
                return ZipCode::Corrupt;
            }
            Entry entry;
            if (unzGetFilePos64(zip, &entry.pos) != UNZ_OK) {
                return ZipCode::Corrupt;
            }
            // The length comes from the header rather than from the first NUL, so decodeName sees
            // the whole name.
            const QByteArray raw(name.data(), static_cast<int>(info.size_filename));
            entry.name = decodeName(raw, info.flag);
            entry.size = static_cast<qint64>(info.uncompressed_size);
            entry.directory = raw.endsWith('/') || raw.endsWith('\\');
            entry.encrypted = (info.flag & 1) != 0;
            // The high byte names the system that made the entry: 0x031E gives 3. Only then do the
            // upper 16 bits of the external attributes hold a Unix mode.
            if ((info.version >> 8) == kUnixHost) {
                const mode_t mode = static_cast<mode_t>(info.external_fa >> 16);
                if (mode != 0) {
                    const mode_t type = mode & S_IFMT;
                    entry.directory = entry.directory || type == S_IFDIR;
                    // A mode of 0100755 is a regular executable file, 0120777 a link. A type of 0
                    // means that only permission bits were stored and is accepted.
                    entry.linkOrSpecial = type != 0 && type != S_IFREG && type != S_IFDIR;
                    entry.executable = (mode & 0111) != 0;
                }
            }
            entries.push_back(entry);
            rc = unzGoToNextFile(zip);
        }
        // Only the regular end of the list counts as success; any other code means the directory
        // could not be read through, and OpenZip then rejects the archive.
        return rc == UNZ_END_OF_LIST_OF_FILE ? ZipCode::Ok : ZipCode::Corrupt;
    }

    // Opens (creating when missing) the folders of `components` below the
    // base folder, never following a link; the last folder's descriptor.
    ZRESULT openFolders(const QStringList& components, int count, Fd* out) const
    {
        // Works on a duplicate, because the loop closes each folder once the next is open and
        // baseDir has to stay usable for later entries. With a count of 0 the duplicate itself is
        // returned.
        Fd dir(::fcntl(baseDir.get(), F_DUPFD_CLOEXEC, 0));
        if (dir.get() < 0) {
            return ZipCode::NoFile;
        }
        for (int i = 0; i < count; ++i) {
            const QByteArray part = QFile::encodeName(components.at(i));
            // An existing name is fine here; whether it is really a folder shows in the checks
            // that follow.
            if (::mkdirat(dir.get(), part.constData(), 0755) != 0 && errno != EEXIST) {
                return ZipCode::NoFile;
            }
            struct stat st
            {
            };
            if (::fstatat(dir.get(), part.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                return ZipCode::NoFile;
            }
            if (S_ISLNK(st.st_mode)) {
                return ZipCode::Outside;
            }
            // O_NOFOLLOW still matters after the fstatat check, since the name could be replaced
            // by a link between the two calls.
            const int next = ::openat(dir.get(), part.constData(),
                                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next < 0) {
                return errno == ELOOP ? ZipCode::Outside : ZipCode::NoFile;
            }
            dir.reset(next);
        }
        out->reset(dir.release());
        return ZipCode::Ok;
    }

    // Inflates the entry, handing each chunk to `sink`; checks size and CRC.
    template <typename Sink> ZRESULT inflate(const Entry& entry, Sink sink)
    {
        if (entry.encrypted) {
            return ZipCode::Password;
        }
        if (unzGoToFilePos64(zip, &entry.pos) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) {
            return ZipCode::Corrupt;
        }
        std::vector<char> buffer(64 * 1024);
        qint64 total = 0;
        ZRESULT result = ZipCode::Ok;
        for (;;) {
            const int n =
                unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
            if (n == 0) {
                break;
            }
            if (n < 0) {
                result = n == Z_DATA_ERROR ? ZipCode::Flate
                         : n == UNZ_ERRNO  ? ZipCode::Read
                                           : ZipCode::Corrupt;
                break;
            }
            total += n;
            // Checked before the chunk is handed on, so the sink never gets more than the declared
            // size. An entry of 100000 bytes arrives as at most 65536 bytes at a time and must add
            // up to exactly 100000.
            if (total > entry.size) {
                result = ZipCode::Corrupt;
                break;
            }
            if (!sink(buffer.data(), static_cast<size_t>(n))) {
                result = ZipCode::Write;
                break;
            }
        }
        // Has to run on every path once the entry is open. minizip reports a CRC mismatch here,
        // and only when the data was read to its end, so the code is looked at only if all went
        // well so far.
        const int closeRc = unzCloseCurrentFile(zip);
        if (result == ZipCode::Ok && (closeRc != UNZ_OK || total != entry.size)) {
            result = ZipCode::Corrupt;
        }
        return result;
    }
};

CZipReader::CZipReader() : d(std::make_unique<Impl>()) {}

CZipReader::~CZipReader() = default;

ZRESULT CZipReader::OpenZip(const QByteArray& data)
{
    d->close();
    if (data.isEmpty()) {
        return ZipCode::Corrupt;
    }
    // Kept as a member because the stream needs the bytes for as long as the archive is open.
    d->data = data;
    d->stream.data = d->data.constData();
    d->stream.size = static_cast<ZPOS64_T>(d->data.size());
    zlib_filefunc64_def io{};
    io.zopen64_file = memOpen;
    io.zread_file = memRead;
    io.zwrite_file = memWrite;
    io.ztell64_file = memTell;
    io.zseek64_file = memSeek;
    io.zclose_file = memClose;
    io.zerror_file = memError;
    d->zip = unzOpen2_64(&d->stream, &io);
    if (!d->zip) {
        // The zip library refuses an archive without entries; it is valid.
        if (isEmptyArchive(data)) {
            d->opened = true;
            return ZipCode::Ok;
        }
        d->close();
        return ZipCode::Corrupt;
    }
    const ZRESULT rc = d->readEntries();
    if (rc != ZipCode::Ok) {
        d->close();
    } else {
        d->opened = true;
    }
    return rc;
}

bool CZipReader::IsOpen() const
{
    return d->opened;
}

void CZipReader::CloseZip()
{
    d->close();
}

// The old folder is dropped first, so after a failure no base folder is set and unpacking to files
// returns Args.
ZRESULT CZipReader::SetUnzipBaseDir(const QString& dir)
{
    d->baseDir.reset();
    if (dir.isEmpty() || !QDir().mkpath(dir)) {
        return ZipCode::NoFile;
    }
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return ZipCode::NoFile;
    }
    d->baseDir.reset(fd);
    return ZipCode::Ok;
}

ZRESULT CZipReader::GetZipItem(int index, ZIPENTRY* entry) const
{
    if (!d->opened || !entry) {
        return ZipCode::Args;
    }
    // Index -1 asks for the number of entries, returned in entry->index: an archive with three
    // entries gives 3, and its valid indices are 0 to 2.
    if (index == -1) {
        *entry = ZIPENTRY();
        entry->index = static_cast<int>(d->entries.size());
        return ZipCode::Ok;
    }
    if (!d->validIndex(index)) {
        return ZipCode::Args;
    }
    const Entry& e = d->entries[static_cast<size_t>(index)];
    entry->index = index;
    entry->name = e.name;
    entry->unc_size = e.size;
    entry->directory = e.directory;
    return ZipCode::Ok;
}

ZRESULT CZipReader::FindZipItem(const QString& name, ZIPENTRY* entry) const
{
    if (!d->opened || !entry) {
        return ZipCode::Args;
    }
    for (size_t i = 0; i < d->entries.size(); ++i) {
        // The match is exact, including case and slashes, and the first of several entries with
        // the same name wins.
        if (d->entries[i].name == name) {
            return GetZipItem(static_cast<int>(i), entry);
        }
    }
    return ZipCode::NotFound;
}

// Applies the link and name tests of UnzipItem to the entry's stored name without writing
// anything, so a caller can look through an archive before unpacking it.
ZRESULT CZipReader::CheckZipItem(int index) const
{
    if (!d->validIndex(index)) {
        return ZipCode::Args;
    }
    const Entry& e = d->entries[static_cast<size_t>(index)];
    QStringList components;
    if (e.linkOrSpecial || !detail::splitEntryName(e.name, &components)) {
        return ZipCode::Outside;
    }
    return ZipCode::Ok;
}

int CZipReader::LastSystemError() const
{
    return d->lastSystemError;
}

// "docs/a.txt" gives ".a.txt.part" followed by a random hexadecimal number. The folder is cut off
// because the temporary file is created in the target's own folder.
QString CZipReader::PartNameFor(const QString& name)
{
    const QString base = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    return QLatin1Char('.') + base + QStringLiteral(".part") +
           QString::number(QRandomGenerator::global()->generate(), 16);
}

// The index picks the data, while name alone decides where it goes and may differ from the stored
// one. The target appears under its final name only when complete; after a failure the temporary
// file is removed, or at least emptied.
ZRESULT CZipReader::UnzipItem(int index, const QString& name, const QString& partName)
{
    d->lastSystemError = 0;
    if (!d->validIndex(index) || d->baseDir.get() < 0) {
        return ZipCode::Args;
    }
    const Entry& entry = d->entries[static_cast<size_t>(index)];
    QStringList components;
    if (entry.linkOrSpecial || !detail::splitEntryName(name, &components)) {
        qWarning() << "zip: refused entry" << name;
        return ZipCode::Outside;
    }
    Fd dir;
    // For a file the last component is not a folder: three components open two folders. A
    // directory entry uses all of them and is finished after this step.
    ZRESULT rc = d->openFolders(components, components.size() - (entry.directory ? 0 : 1), &dir);
    if (rc != ZipCode::Ok || entry.directory) {
        d->lastSystemError = rc == ZipCode::NoFile ? errno : 0;
        return rc;
    }
    const QByteArray finalName = QFile::encodeName(components.last());
    const QByteArray tempName =
        QFile::encodeName(partName.isEmpty() ? PartNameFor(components.last()) : partName);
    // A plain name different from the target keeps the temporary file in the same folder, where
    // the rename can replace the target in one step.
    if (tempName.contains('/') || tempName == finalName || tempName == "." || tempName == "..") {
        return ZipCode::Args;
    }
    // O_EXCL refuses a file that already exists, and returning at once leaves that file alone.
    // Until fchmod sets the final mode, only the owner has access.
    Fd file(::openat(dir.get(), tempName.constData(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0) {
        d->lastSystemError = errno;
        return ZipCode::NoFile;
    }
    int savedErrno = 0;
    rc = d->inflate(entry, [&](const char* data, size_t size) {
        if (!writeAll(file.get(), data, size)) {
            // Copied at once, since the calls made while inflate() winds up may overwrite errno.
            savedErrno = errno;
            return false;
        }
        return true;
    });
    if (rc == ZipCode::Ok) {
        // The data must be on disk before the name is: errors of delayed
        // allocation (a full disk) show up here, not at write().
        if (::fchmod(file.get(), entry.executable ? 0755 : 0644) != 0 || ::fsync(file.get()) != 0 ||
            ::close(file.release()) != 0) {
            savedErrno = errno;
            rc = ZipCode::Write;
        }
    }
    // The rename replaces an existing target in one step, so others see either the old file or the
    // complete new one.
    if (rc == ZipCode::Ok &&
        ::renameat(dir.get(), tempName.constData(), dir.get(), finalName.constData()) != 0) {
        savedErrno = errno;
        rc = ZipCode::NoFile;
    }
    if (rc != ZipCode::Ok) {
        if (savedErrno != 0) {
            qWarning() << "zip: writing" << name << "failed:" << std::strerror(savedErrno);
        }
        // Stays 0 when the archive itself is at fault, such as a CRC error, so callers can tell
        // that from a system failure.
        d->lastSystemError = savedErrno;
        // In a folder that can no longer be written (made read-only
        // meanwhile) the file cannot go: it keeps no bytes at least.
        if (file.get() >= 0) {
            ::ftruncate(file.get(), 0);
        }
        file.reset();
        // The file may already be closed here, as after a failed rename, so it is reopened by name
        // to be emptied.
        if (::unlinkat(dir.get(), tempName.constData(), 0) != 0 && errno != ENOENT) {
            const Fd left(
                ::openat(dir.get(), tempName.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
            if (left.get() >= 0) {
                ::ftruncate(left.get(), 0);
            }
        }
    }
    return rc;
}

// Needs no base folder. A directory entry gives Ok with no bytes, and after a failed unpacking out
// is empty rather than partly filled; on Args it is left untouched.
ZRESULT CZipReader::UnzipItem(int index, QByteArray* out)
{
    if (!d->validIndex(index) || !out) {
        return ZipCode::Args;
    }
    out->clear();
    const Entry& entry = d->entries[static_cast<size_t>(index)];
    if (entry.directory) {
        return ZipCode::Ok;
    }
    const ZRESULT rc = d->inflate(entry, [out](const char* data, size_t size) {
        out->append(data, static_cast<int>(size));
        return true;
    });
    if (rc != ZipCode::Ok) {
        out->clear();
    }
    return rc;
}

} // namespace DuiLib
