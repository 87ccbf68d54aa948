/*
 * Encodes a list of images as one GIF89a byte stream in memory. The header and a fixed 256-entry
 * colour table come first, then a control block, a descriptor and the pixels for each frame. Each
 * pixel becomes a palette index and goes as a 9-bit code to a CodeWriter, which appends
 * length-prefixed blocks to the same output. The written table and the index chosen for a pixel
 * share one cube order, so the two formulas must change together.
 */
#include "GifWriter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRedSteps = 6;
constexpr int kGreenSteps = 7;
constexpr int kBlueSteps = 6;
constexpr int kCubeSize = kRedSteps * kGreenSteps * kBlueSteps; // 252
constexpr int kGreyFirst = 1 + kCubeSize;                       // 253..255
// Literals take codes 0 to 255, so the clear code is 256, the end code 257 and codes start 9 bits
// wide. All of this depends on the minimum code size of 8 written before each frame's data.
constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
// After a clear code the decoder adds one table entry per code but the first;
// 250 literals keep the table below 512 entries, so codes stay 9 bits wide.
constexpr int kLiteralsPerClear = 250;

// Rounds a channel value of 0 to 255 to the nearest step: 128 with 6 steps gives 2.51, so 3, which
// level() turns back into 153.
int step(int value, int steps)
{
    return std::clamp(int(std::lround(value * (steps - 1) / 255.0)), 0, steps - 1);
}

int level(int index, int steps)
{
    return int(std::lround(index * 255.0 / (steps - 1)));
}

QRgb paletteColour(int index)
{
    if (index == 0)
        return qRgb(0, 0, 0);
    if (index >= kGreyFirst) {
        const int grey = (index - kGreyFirst + 1) * 64; // 64, 128, 192
        return qRgb(grey, grey, grey);
    }
    // Undoes the packing in paletteIndex(): index 252 gives cube 251, hence r 5, g 6 and b 5,
    // which is white.
    const int cube = index - 1;
    const int r = cube / (kGreenSteps * kBlueSteps);
    const int g = (cube / kBlueSteps) % kGreenSteps;
    const int b = cube % kBlueSteps;
    return qRgb(level(r, kRedSteps), level(g, kGreenSteps), level(b, kBlueSteps));
}

void putShort(QByteArray& out, int value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

// Packs 9-bit codes least significant bit first into 255-byte sub-blocks.
class CodeWriter
{
public:
    explicit CodeWriter(QByteArray& out) : m_out(out) {}

    void put(int code)
    {
        // At most 7 bits are left over from earlier codes, so 9 more always fit. After a first
        // code of 256, a zero byte goes out and one set bit stays as the lowest bit of the next
        // byte.
        m_bits |= quint32(code) << m_count;
        m_count += 9;
        while (m_count >= 8) {
            byte(char(m_bits & 0xff));
            m_bits >>= 8;
            m_count -= 8;
        }
    }

    void finish()
    {
        if (m_count > 0)
            byte(char(m_bits & 0xff));
        flushBlock();
        m_out.append(char(0)); // block terminator
    }

private:
    void byte(char value)
    {
        m_block.append(value);
        if (m_block.size() == 255)
            flushBlock();
    }

    void flushBlock()
    {
        if (m_block.isEmpty())
            return;
        m_out.append(char(m_block.size()));
        m_out.append(m_block);
        m_block.clear();
    }

    QByteArray& m_out;
    QByteArray m_block;
    quint32 m_bits = 0;
    int m_count = 0;
};

} // namespace

int GifWriter::paletteIndex(QRgb colour)
{
    if (qAlpha(colour) < 128)
        return 0;
    const int r = qRed(colour), g = qGreen(colour), b = qBlue(colour);
    return 1 + (step(r, kRedSteps) * kGreenSteps + step(g, kGreenSteps)) * kBlueSteps +
           step(b, kBlueSteps);
}

QByteArray GifWriter::encode(const QVector<QImage>& frames, int delayMs)
{
    QByteArray out;
    if (frames.isEmpty())
        return out;
    const int width = frames.first().width();
    const int height = frames.first().height();

    out.append("GIF89a");
    putShort(out, width);
    putShort(out, height);
    out.append(char(0xF7)); // global colour table of 256 entries
    out.append(char(0));    // background colour index
    out.append(char(0));    // no aspect ratio
    for (int i = 0; i < 256; ++i) {
        const QRgb c = paletteColour(i);
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    if (frames.size() > 1) {
        // Loop for ever.
        out.append("\x21\xFF\x0B" "NETSCAPE2.0" "\x03\x01", 16);
        putShort(out, 0);
        out.append(char(0));
    }

    for (const QImage& source : frames) {
        // Every frame is stretched to the first one's size, which the header and the pixel loops
        // use. ARGB32 lets a scan line be read as QRgb values.
        const QImage frame = source.convertToFormat(QImage::Format_ARGB32)
                                 .scaled(width, height, Qt::IgnoreAspectRatio);
        // Graphic control: restore to background after each frame, index 0
        // transparent.
        out.append("\x21\xF9\x04", 3);
        out.append(char(0x09));
        // 100 ms gives 10 hundredths; anything under 10 ms is raised to 1 instead of becoming 0.
        putShort(out, std::max(1, delayMs / 10));
        out.append(char(0));
        out.append(char(0));

        out.append(char(0x2C));
        putShort(out, 0);
        putShort(out, 0);
        putShort(out, width);
        putShort(out, height);
        out.append(char(0));
        out.append(char(8)); // minimum code size

        CodeWriter codes(out);
        // Starting at the limit makes the first pixel put a clear code before its own index.
        int sinceClear = kLiteralsPerClear;
        for (int y = 0; y < height; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                if (sinceClear == kLiteralsPerClear) {
                    codes.put(kClearCode);
                    sinceClear = 0;
                }
                codes.put(paletteIndex(line[x]));
                ++sinceClear;
            }
        }
        codes.put(kEndCode);
        codes.finish();
    }
    out.append(char(0x3B));
    return out;
}
