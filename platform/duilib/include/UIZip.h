#pragma once

#include "DuiLibExport.h"
#include "ZipEntryName.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

namespace DuiLib {

// Result of a zip reader operation: 0 on success, else one of the codes below.
using ZRESULT = std::uint32_t;

namespace ZipCode {
constexpr ZRESULT Ok = 0x00000000;
constexpr ZRESULT Recent = 0x00000001;
constexpr ZRESULT NoDuplicate = 0x00000100;
constexpr ZRESULT NoFile = 0x00000200; // couldn't create/open the file
constexpr ZRESULT NoAlloc = 0x00000300;
constexpr ZRESULT Write = 0x00000400; // a general error writing to the file
constexpr ZRESULT NotFound = 0x00000500;
constexpr ZRESULT More = 0x00000600;
constexpr ZRESULT Corrupt = 0x00000700; // the zipfile is corrupt or not a zipfile
constexpr ZRESULT Read = 0x00000800;
constexpr ZRESULT Password = 0x00001000;
constexpr ZRESULT GenMask = 0x0000FF00;
constexpr ZRESULT Args = 0x00010000;
constexpr ZRESULT NotMmap = 0x00020000;
constexpr ZRESULT MemSize = 0x00030000;
constexpr ZRESULT Failed = 0x00040000;
constexpr ZRESULT Ended = 0x00050000;
constexpr ZRESULT Missize = 0x00060000;
constexpr ZRESULT Partial = 0x00070000;
constexpr ZRESULT ZMode = 0x00080000;
// The entry would be written outside the target folder (absolute name, "..",
// a link, or a link met on the way) and is refused.
constexpr ZRESULT Outside = 0x00090000;
constexpr ZRESULT CallerMask = 0x00FF0000;
constexpr ZRESULT NotInited = 0x01000000;
constexpr ZRESULT Seek = 0x02000000;
constexpr ZRESULT NoChange = 0x04000000;
constexpr ZRESULT Flate = 0x05000000; // an internal error in the de/inflation code
constexpr ZRESULT BugMask = 0xFF000000;
} // namespace ZipCode

struct ZIPENTRY
{
    int index = -1;      // entry index; for GetZipItem(-1) the number of entries
    QString name;        // path relative to the archive root, '/' separated
    qint64 unc_size = 0; // uncompressed size
    bool directory = false;
};

// Reads a zip archive held in memory: lists its entries and writes them to
// files below a base folder or into memory. Entry names are checked before
// anything is written: an entry that would land outside the base folder is
// refused with ZipCode::Outside, and so is a link entry. Files are written to
// a temporary name first and renamed when complete, so a failed entry never
// leaves a truncated file under its own name. Not thread-safe; one thread
// uses one reader.
class DUILIB_EXPORT CZipReader
{
public:
    CZipReader();
    ~CZipReader();
    CZipReader(const CZipReader&) = delete;
    CZipReader& operator=(const CZipReader&) = delete;

    // Opens an archive; the reader keeps a (shared) copy of the bytes.
    // Encrypted archives are not supported: their entries fail with Password.
    ZRESULT OpenZip(const QByteArray& data);
    bool IsOpen() const;
    void CloseZip();

    // The folder below which UnzipItem writes; created when missing.
    ZRESULT SetUnzipBaseDir(const QString& dir);

    // index -1: entry->index is the number of entries.
    ZRESULT GetZipItem(int index, ZIPENTRY* entry) const;
    // Finds an entry by name (case-sensitive).
    ZRESULT FindZipItem(const QString& name, ZIPENTRY* entry) const;
    // Whether entry `index` may be written below the base folder at all
    // (Ok or Outside; Args for a bad index).
    ZRESULT CheckZipItem(int index) const;

    // Writes entry `index` to `name` below the base folder, creating the
    // folders of its path; a directory entry only creates folders. The
    // bytes go to a temporary file beside it first: `partName` (a plain
    // name, which the caller may record before it is written) or a random
    // name. A temporary file that cannot be removed after a failure is
    // left empty.
    ZRESULT UnzipItem(int index, const QString& name, const QString& partName = QString());
    // The temporary name UnzipItem would choose beside the file `name`.
    static QString PartNameFor(const QString& name);
    // After UnzipItem to a name failed: the system's error number (errno)
    // of the step that failed (a full disk, a folder without the right to
    // write), 0 when the failure was not the system's.
    int LastSystemError() const;
    // Inflates entry `index` into memory.
    ZRESULT UnzipItem(int index, QByteArray* out);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace DuiLib
