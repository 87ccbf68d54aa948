#pragma once

#include <QByteArray>
#include <QImage>
#include <QVector>

// Writes looping animated GIFs (Qt reads GIF but cannot write it).
//
// Every frame is mapped onto one fixed palette (a 6x7x6 colour cube and
// grey steps, index 0 transparent), and the picture data is written as
// literal LZW codes with a clear code often enough that the code width stays
// at 9 bits. The files are larger than a real compressor's, but any GIF
// reader decodes them and the writer stays small.
class GifWriter
{
public:
    // delayMs: the time each frame is shown (GIF counts in hundredths).
    static QByteArray encode(const QVector<QImage>& frames, int delayMs);

    // The palette index a colour maps to (0 for mostly transparent pixels).
    static int paletteIndex(QRgb colour);
};
