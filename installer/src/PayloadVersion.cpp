#include "PayloadVersion.h"

#include "UIZip.h"

#include <QFile>

namespace PayloadVersion {

namespace {

// Far larger than any real readme.
constexpr qint64 kMaxReadme = 64 * 1024;

} // namespace

QString FromReadme(const QByteArray& text)
{
    bool inData = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inData = line == "[data]";
            continue;
        }
        const int equals = line.indexOf('=');
        if (inData && equals > 0 && line.left(equals).trimmed() == "version") {
            return QString::fromUtf8(line.mid(equals + 1).trimmed());
        }
    }
    return {};
}

QString Read(const QString& payloadPath)
{
    QFile file(payloadPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Only the archive's directory and one small entry are read: the file
    // is mapped, not loaded (a resource is in memory already).
    const uchar* mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr;
    const QByteArray bytes = mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped),
                                                              static_cast<int>(file.size()))
                                    : file.readAll();
    DuiLib::CZipReader zip;
    DuiLib::ZIPENTRY entry;
    QByteArray readme;
    if (zip.OpenZip(bytes) != DuiLib::ZipCode::Ok ||
        zip.FindZipItem(QStringLiteral("bin/readme.txt"), &entry) != DuiLib::ZipCode::Ok ||
        entry.unc_size > kMaxReadme || zip.UnzipItem(entry.index, &readme) != DuiLib::ZipCode::Ok) {
        return {};
    }
    return FromReadme(readme);
}

} // namespace PayloadVersion
