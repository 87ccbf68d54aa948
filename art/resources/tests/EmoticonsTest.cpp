// The chat's 60 emoticons are 60 different pictures: each one can be told
// from every other by its shape (outline and features), not only by its
// colour, and each one moves.

#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

constexpr int kEmoticons = 60;
// Pictures whose shapes differ in fewer pixels than this read as one face.
constexpr int kMinDifferentPixels = 10;

QString emoticonPath(int number)
{
    return QStringLiteral(":/exp/exp/%1.gif").arg(number, 2, 10, QLatin1Char('0'));
}

// What a picture shows regardless of its hue: where it is opaque, and where
// it differs in brightness or saturation from its own commonest opaque
// colour (eyes, mouth, marks on a face; the parts of an object). Turning the
// hue leaves both the same.
std::vector<bool> shapeOf(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) >= 128)
                ++counts[pixel | 0xff000000u];
        }
    }
    QRgb common = 0;
    int most = 0;
    for (const auto& [colour, count] : counts) {
        if (count > most) {
            most = count;
            common = colour;
        }
    }
    std::vector<bool> shape;
    shape.reserve(std::size_t(image.width() * image.height() * 2));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const bool opaque = qAlpha(pixel) >= 128;
            const QColor colour = QColor::fromRgb(pixel);
            const QColor base = QColor::fromRgb(common);
            const int distance = std::abs(colour.value() - base.value()) +
                                 std::abs(colour.hsvSaturation() - base.hsvSaturation());
            shape.push_back(opaque);
            shape.push_back(opaque && distance > 80);
        }
    }
    return shape;
}

int differentPixels(const std::vector<bool>& a, const std::vector<bool>& b)
{
    if (a.size() != b.size())
        return int(std::max(a.size(), b.size()));
    int different = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        different += a[i] != b[i] ? 1 : 0;
    return different;
}

// The picture with every colour turned round the colour wheel.
QImage withHueTurned(const QImage& picture, int degrees)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QColor colour = QColor::fromRgba(image.pixel(x, y));
            int hue = 0, saturation = 0, value = 0, alpha = 0;
            colour.getHsv(&hue, &saturation, &value, &alpha);
            colour.setHsv(hue < 0 ? 0 : (hue + degrees) % 360, saturation, value, alpha);
            image.setPixel(x, y, colour.rgba());
        }
    }
    return image;
}

QImage firstFrame(int number)
{
    QImageReader reader(emoticonPath(number));
    return reader.read();
}

} // namespace

TEST(Emoticons, EveryEmoticonIsAnAnimationOfItsSize)
{
    for (int number = 1; number <= kEmoticons; ++number) {
        QImageReader reader(emoticonPath(number));
        ASSERT_TRUE(reader.canRead()) << emoticonPath(number).toStdString();
        EXPECT_EQ(reader.format(), QByteArray("gif")) << number;
        EXPECT_EQ(reader.size(), QSize(26, 22)) << number;
        EXPECT_GT(reader.imageCount(), 1) << number << " does not move";
        const QImage first = reader.read();
        ASSERT_FALSE(first.isNull()) << number;
        bool moves = false;
        while (reader.canRead() && !moves) {
            const QImage next = reader.read();
            moves = !next.isNull() && next != first;
        }
        EXPECT_TRUE(moves) << number << ": every frame is the same picture";
    }
}

TEST(Emoticons, EveryTwoDifferInShapeNotOnlyInColour)
{
    std::vector<std::vector<bool>> shapes;
    for (int number = 1; number <= kEmoticons; ++number) {
        const QImage picture = firstFrame(number);
        ASSERT_FALSE(picture.isNull()) << number;
        shapes.push_back(shapeOf(picture));
    }
    QStringList alike;
    for (int a = 0; a < kEmoticons; ++a) {
        for (int b = a + 1; b < kEmoticons; ++b) {
            const int different = differentPixels(shapes[std::size_t(a)], shapes[std::size_t(b)]);
            if (different < kMinDifferentPixels)
                alike.append(QStringLiteral("%1 and %2 (%3 pixels apart)")
                                 .arg(a + 1, 2, 10, QLatin1Char('0'))
                                 .arg(b + 1, 2, 10, QLatin1Char('0'))
                                 .arg(different));
        }
    }
    EXPECT_TRUE(alike.isEmpty()) << "emoticons of one shape: " << alike.join(QStringLiteral(", ")).toStdString();
}

// The measure itself: a face recoloured is the same face, so a set made of
// one face in many colours cannot pass the check above.
TEST(Emoticons, AFaceInAnotherColourHasTheSameShape)
{
    const QImage smile = firstFrame(10);
    ASSERT_FALSE(smile.isNull());
    for (int degrees : {40, 120, 200, 300}) {
        EXPECT_LT(differentPixels(shapeOf(smile), shapeOf(withHueTurned(smile, degrees))),
                  kMinDifferentPixels)
            << degrees;
    }
    // While a different face is told apart.
    EXPECT_GE(differentPixels(shapeOf(smile), shapeOf(firstFrame(32))), kMinDifferentPixels);
}
