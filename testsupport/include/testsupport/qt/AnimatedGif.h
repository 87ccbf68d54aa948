#pragma once

// A tiny animated picture for tests of widgets that play animations: a 1 x 1
// GIF of two frames (black, white), 100 ms each, looping for ever. Header
// only.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace testsupport {

inline QByteArray twoFrameGif()
{
    // One line per block of the file.
    // clang-format off
    static const unsigned char bytes[] = {
        'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, // screen, 2 colours
        0, 0, 0, 0xff, 0xff, 0xff,                             // palette
        0x21, 0xff, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0,
        0,                                                     // loop for ever
        0x21, 0xf9, 4, 0, 10, 0, 0, 0,                         // 100 ms
        0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0,  // black pixel
        0x21, 0xf9, 4, 0, 10, 0, 0, 0,                         // 100 ms
        0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4c, 0x01, 0,  // white pixel
        0x3b};
    // clang-format on
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Writes the picture to `path`; false when the file cannot be written.
inline bool writeTwoFrameGif(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(twoFrameGif()) == twoFrameGif().size();
}

} // namespace testsupport
