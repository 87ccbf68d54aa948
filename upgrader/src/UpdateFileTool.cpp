#include "UpdateFileTool.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>

QString UpdateFileTool::fileMd5(const QString& path) const
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    // Read in pieces: installation packages can be large.
    if (!hash.addData(&file)) {
        return QString();
    }
    return QString::fromLatin1(hash.result().toHex());
}

int UpdateFileTool::versionNumber(const QString& version) const
{
    const QStringList parts = version.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4) {
        return 0;
    }
    quint32 number = 0;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int value = parts.at(i).toInt(&ok);
        // Unsigned arithmetic: a large or negative part runs into its
        // neighbours without undefined behaviour.
        number |= (ok ? static_cast<quint32>(value) : 0U) << (8 * (3 - i));
    }
    return static_cast<int>(number);
}

bool UpdateFileTool::isVersionLower(const QString& first, const QString& second) const
{
    return versionNumber(first) < versionNumber(second);
}
