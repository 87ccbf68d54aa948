/*
 * Turns picture bytes held in memory into Qt images through stb_image, for stills and animated
 * GIFs, and parses comma-separated integers. Both decoders ask for four channels, copy the pixels
 * into images that own their memory, then free the library's buffers. Empty input or a failed
 * decode gives a null image or an empty frame list.
 */
#include "UIManager.h"

#include <stb_image.h>

#include <cstdlib>
#include <cstring>

namespace DuiLib::detail {

namespace {
// stb_image refuses sizes beyond int; a skin picture is far below this.
bool fitsInt(const QByteArray& bytes)
{
    return !bytes.isEmpty() && bytes.size() < (1 << 30);
}
} // namespace

QImage decodeImage(const QByteArray& bytes)
{
    if (!fitsInt(bytes)) {
        return {};
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.constData()),
                                            bytes.size(), &width, &height, &channels, 4);
    if (!pixels) {
        return {};
    }
    // The inner QImage only borrows the stb buffer, so copy() has to come before stbi_image_free.
    QImage image = QImage(pixels, width, height, width * 4, QImage::Format_RGBA8888).copy();
    stbi_image_free(pixels);
    return image;
}

CGifFrames decodeGif(const QByteArray& bytes)
{
    CGifFrames result;
    if (!fitsInt(bytes)) {
        return result;
    }
    int* delays = nullptr;
    int width = 0;
    int height = 0;
    int frames = 0;
    int channels = 0;
    stbi_uc* pixels =
        stbi_load_gif_from_memory(reinterpret_cast<const stbi_uc*>(bytes.constData()), bytes.size(),
                                  &delays, &width, &height, &frames, &channels, 4);
    if (!pixels) {
        return result;
    }
    // Frames lie back to back in one buffer: at 10 x 5 pixels each takes 200 bytes, so frame 2
    // starts at byte 400.
    const qsizetype frameBytes = static_cast<qsizetype>(width) * height * 4;
    for (int i = 0; i < frames; ++i) {
        result.frames.append(
            QImage(pixels + i * frameBytes, width, height, width * 4, QImage::Format_RGBA8888)
                .copy());
        // A delay of 0 would spin; browsers show such frames for 100 ms.
        const int delay = delays ? delays[i] : 0;
        // Not just 0 but every delay up to 10 ms is replaced: 10 becomes 100, 20 stays 20.
        result.delaysMs.append(delay > 10 ? delay : 100);
    }
    stbi_image_free(pixels);
    std::free(delays);
    return result;
}

// A part that is not a number gives 0 and keeps its place: "4, 8,x" becomes 4, 8, 0, and an empty
// text gives a single 0.
QVector<int> parseInts(const QString& text)
{
    QVector<int> values;
    for (const QString& part : text.split(QLatin1Char(','))) {
        values.append(part.trimmed().toInt());
    }
    return values;
}

} // namespace DuiLib::detail
