#pragma once

// What a person's listing of a folder shows, to compare before and after a
// road: every file with its mode, size and MD5, every folder with its
// mode, by path below the folder.

#include "testsupport/TempDir.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <filesystem>
#include <map>
#include <string>

namespace installtest {

inline std::map<std::string, std::string> treeState(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> items;
    if (!std::filesystem::exists(folder)) {
        return items;
    }
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string path = std::filesystem::relative(item.path(), folder).string();
        const auto mode = std::to_string(static_cast<int>(item.symlink_status().permissions()));
        if (item.is_regular_file()) {
            const QByteArray bytes = QByteArray::fromStdString(testsupport::readFile(item.path()));
            items[path] =
                mode + " " + std::to_string(bytes.size()) + " " +
                QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString();
        } else {
            items[path] = mode + " <dir>";
        }
    }
    return items;
}

} // namespace installtest
