#pragma once

#include "UpgraderExport.h"

#include <QString>

// Digests of files and the numeric form of four-part version texts.
class UPGRADER_EXPORT UpdateFileTool
{
public:
    // The MD5 of the file's whole content in lower-case hexadecimal; empty
    // when the file is missing or cannot be read.
    QString fileMd5(const QString& path) const;

    // a.b.c.d as (a << 24) | (b << 16) | (c << 8) | d; 0 unless the text
    // has exactly four parts. A part that is no number counts as 0; parts
    // above 255 run into their neighbours.
    int versionNumber(const QString& version) const;
    bool isVersionLower(const QString& first, const QString& second) const;
};
