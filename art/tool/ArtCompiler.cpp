// kora-artc: renders the pictures a manifest names from SVG templates.
//
//   kora-artc --root <art folder> --out <folder> [--qrc <file>] [--depfile <file>]
//             <manifest>...
//
// Each picture is written under --out with its name (for resources, ".png"
// is added to the file when the name has no picture suffix; the resource
// keeps the name). ".gif" names are animated GIFs (frames=N, delay=ms);
// names without a suffix are PNG. Pictures whose inputs did not change since they were
// written are left alone. --qrc writes a resource list that gives every
// picture its exact name; --depfile lists every file read, for the build;
// --sheet draws every picture onto one review sheet.
//
//   kora-artc --embed <file.rcc> --cpp <file.cpp>
//
// writes C++ that embeds a binary resource file (made by rcc --binary) and
// registers it when the application object is created.

#include "GifWriter.h"
#include "Manifest.h"
#include "Expression.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSvgRenderer>

#include <cstdio>

namespace {

struct Context
{
    QString artRoot;
    QDateTime toolTime;
    QHash<QString, QString> fileCache;
};

QString readText(Context& context, const QString& path, bool* ok)
{
    auto it = context.fileCache.constFind(path);
    if (it != context.fileCache.constEnd()) {
        *ok = true;
        return it.value();
    }
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    const QString text = *ok ? QString::fromUtf8(file.readAll()) : QString();
    if (*ok)
        context.fileCache.insert(path, text);
    return text;
}

// The inside of a glyph's <svg> element, to be placed into a template.
QString glyphBody(const QString& svg)
{
    const int open = svg.indexOf(QStringLiteral("<svg"));
    const int start = open < 0 ? -1 : svg.indexOf(QLatin1Char('>'), open);
    const int end = svg.lastIndexOf(QStringLiteral("</svg>"));
    if (start < 0 || end < start)
        return svg;
    return svg.mid(start + 1, end - start - 1);
}

QString glyphPath(const Context& context, const ArtItem& item, const QString& name)
{
    const QString local = item.baseDir + QStringLiteral("/glyphs/") + name + QStringLiteral(".svg");
    if (QFileInfo::exists(local))
        return local;
    return context.artRoot + QStringLiteral("/glyphs/") + name + QStringLiteral(".svg");
}

// The files a picture is made from.
QStringList inputsOf(const Context& context, const ArtItem& item)
{
    QStringList inputs{item.templatePath};
    for (auto p = item.params.constBegin(); p != item.params.constEnd(); ++p) {
        if (p.key().endsWith(QLatin1String("glyph")) && !p.value().isEmpty())
            inputs.append(glyphPath(context, item, p.value()));
    }
    return inputs;
}

// The template with every {{key}} and {{=expression}} filled in.
bool instantiate(Context& context, const ArtItem& item, const QHash<QString, double>& numbers,
                 QByteArray* svg, QString* error)
{
    bool ok = false;
    const QString text = readText(context, item.templatePath, &ok);
    if (!ok) {
        *error = QStringLiteral("cannot read ") + item.templatePath;
        return false;
    }
    static const QRegularExpression field(QStringLiteral("\\{\\{\\s*(=?)([^}]*?)\\s*\\}\\}"));
    QString out;
    int last = 0;
    auto it = field.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        out += text.mid(last, match.capturedStart() - last);
        last = match.capturedEnd();
        const QString key = match.captured(2);
        if (!match.captured(1).isEmpty()) {
            const double value = evaluateExpression(key, numbers, &ok);
            if (!ok) {
                *error = QStringLiteral("bad expression ") + key;
                return false;
            }
            out += QString::number(value, 'f', 3);
            continue;
        }
        const auto param = item.params.constFind(key);
        if (param == item.params.constEnd()) {
            *error = QStringLiteral("no value for {{") + key + QStringLiteral("}}");
            return false;
        }
        if (key.endsWith(QLatin1String("glyph"))) {
            if (param.value().isEmpty())
                continue;
            const QString path = glyphPath(context, item, param.value());
            const QString glyph = readText(context, path, &ok);
            if (!ok) {
                *error = QStringLiteral("no glyph ") + path;
                return false;
            }
            out += glyphBody(glyph);
        } else if (key.startsWith(QLatin1String("text"))) {
            out += param.value().toHtmlEscaped();
        } else {
            out += param.value();
        }
    }
    out += text.mid(last);
    *svg = out.toUtf8();
    return true;
}

QImage renderFrame(const QByteArray& svg, QSize size, QString* error)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        *error = QStringLiteral("the SVG does not parse");
        return QImage();
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

QString suffixOf(const QString& name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    static const QStringList known{QStringLiteral("png"), QStringLiteral("gif"),
                                   QStringLiteral("jpg"), QStringLiteral("bmp")};
    return known.contains(suffix) ? suffix : QString();
}

// The picture's type: format=png|gif|jpg|bmp, else the name's suffix, else PNG.
QString formatOf(const ArtItem& item)
{
    const QString format = item.params.value(QStringLiteral("format")).toLower();
    if (!format.isEmpty())
        return format;
    const QString suffix = suffixOf(item.name);
    return suffix.isEmpty() ? QStringLiteral("png") : suffix;
}

// Resources keep their names as aliases, so their files get a picture suffix;
// files read by path get exactly the name the code asks for.
QString fileNameOf(const ArtItem& item, bool exact)
{
    QString name = item.name;
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    if (!exact && suffixOf(name).isEmpty())
        name += QLatin1Char('.') + formatOf(item);
    return name;
}

bool renderItem(Context& context, const ArtItem& item, const QString& path, QString* error)
{
    QHash<QString, double> numbers;
    for (auto p = item.params.constBegin(); p != item.params.constEnd(); ++p) {
        bool ok = false;
        const double value = p.value().toDouble(&ok);
        if (ok)
            numbers.insert(p.key(), value);
    }
    const int frames = std::clamp(int(numbers.value(QStringLiteral("frames"), 1)), 1, 200);
    const int delay = std::clamp(int(numbers.value(QStringLiteral("delay"), 100)), 20, 5000);
    const QString suffix = formatOf(item);
    const bool animated = suffix == QLatin1String("gif");

    QVector<QImage> images;
    for (int frame = 0; frame < (animated ? frames : 1); ++frame) {
        numbers.insert(QStringLiteral("frame"), frame);
        numbers.insert(QStringLiteral("t"), double(frame) / frames);
        QByteArray svg;
        if (!instantiate(context, item, numbers, &svg, error))
            return false;
        QImage image = renderFrame(svg, item.size, error);
        if (image.isNull())
            return false;
        images.append(image);
    }

    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write ") + path;
        return false;
    }
    if (animated) {
        file.write(GifWriter::encode(images, delay));
    } else if (suffix == QLatin1String("jpg")) {
        QImage flat(item.size, QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, images.first());
        flat.save(&file, "JPG", 92);
    } else {
        images.first().save(&file, suffix == QLatin1String("bmp") ? "BMP" : "PNG");
    }
    if (!file.commit()) {
        *error = QStringLiteral("cannot write ") + path;
        return false;
    }
    return true;
}

// A review sheet: every picture read back from its file (animations with up
// to four frames), doubled, on a checkerboard, with its name.
bool writeSheet(const QString& path, const QStringList& names, const QStringList& files)
{
    const int cellWidth = 220, cellHeight = 120, columns = 6;
    const int rows = (int(files.size()) + columns - 1) / columns;
    QImage sheet(columns * cellWidth, std::max(1, rows) * cellHeight, QImage::Format_RGB32);
    sheet.fill(QColor(0xF3, 0xF4, 0xF7));
    QPainter painter(&sheet);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    painter.setFont(font);
    for (int i = 0; i < files.size(); ++i) {
        const QRect cell((i % columns) * cellWidth, (i / columns) * cellHeight, cellWidth, cellHeight);
        painter.setPen(QColor(0xDD, 0xE1, 0xE8));
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        QImageReader reader(files[i]);
        QRect area = cell.adjusted(4, 4, -4, -18);
        int x = area.left();
        for (int frame = 0; frame < 4 && reader.canRead(); ++frame) {
            const QImage image = reader.read();
            if (image.isNull())
                break;
            QSize size = image.size() * 2;
            if (size.width() > area.width() || size.height() > area.height())
                size.scale(area.size(), Qt::KeepAspectRatio);
            if (x + size.width() > area.left() + area.width())
                break;
            const QRect target(QPoint(x, area.top()), size);
            for (int cy = 0; cy < target.height(); cy += 8)
                for (int cx = 0; cx < target.width(); cx += 8)
                    painter.fillRect(QRect(target.left() + cx, target.top() + cy, 8, 8)
                                         .intersected(target),
                                     ((cx + cy) / 8) % 2 ? QColor(0xCC, 0xCC, 0xCC) : Qt::white);
            painter.drawImage(target, image);
            x += size.width() + 4;
            if (reader.imageCount() <= 1)
                break;
        }
        painter.setPen(QColor(0x2A, 0x2E, 0x39));
        painter.drawText(cell.adjusted(4, 0, -4, -3), Qt::AlignBottom | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(names[i], Qt::ElideLeft, cellWidth - 8));
    }
    painter.end();
    return sheet.save(path);
}

bool writeIfChanged(const QString& path, const QByteArray& content)
{
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == content)
        return true;
    current.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() &&
           file.commit();
}

QString escapeDepfile(QString path)
{
    return path.replace(QLatin1Char(' '), QStringLiteral("\\ "));
}

// The C++ source that embeds a binary resource file and registers it when the
// application object is created (or at once, for a library loaded later).
// Registering then, not while the library loads, lets a test program's own
// stand-in pictures, registered while it loads, take precedence.
bool writeEmbedding(const QString& rccPath, const QString& cppPath)
{
    QFile rcc(rccPath);
    if (!rcc.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = rcc.readAll();
    QByteArray out;
    out += "// Generated by kora-artc from " + QFileInfo(rccPath).fileName().toUtf8() +
           ". Do not edit.\n";
    out += "#include <QCoreApplication>\n#include <QResource>\n\nnamespace {\n\n";
    out += "alignas(8) const unsigned char kData[] = {";
    for (int i = 0; i < data.size(); ++i) {
        if (i % 20 == 0)
            out += "\n   ";
        out += ' ';
        out += QByteArray::number(uchar(data[i]));
        out += ',';
    }
    out += "\n};\n\nvoid registerPictures()\n{\n    QResource::registerResource(kData);\n}\n\n";
    out += "} // namespace\n\nQ_COREAPP_STARTUP_FUNCTION(registerPictures)\n";
    // Always written: the build compares its time with the pictures'.
    QSaveFile file(cppPath);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size() && file.commit();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders pictures from SVG templates."));
    parser.addHelpOption();
    const QCommandLineOption rootOption(QStringLiteral("root"), QStringLiteral("art folder"),
                                       QStringLiteral("folder"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("output folder"),
                                       QStringLiteral("folder"));
    const QCommandLineOption qrcOption(QStringLiteral("qrc"), QStringLiteral("resource list"),
                                       QStringLiteral("file"));
    const QCommandLineOption depOption(QStringLiteral("depfile"), QStringLiteral("dependencies"),
                                       QStringLiteral("file"));
    const QCommandLineOption depTargetOption(QStringLiteral("deptarget"),
                                             QStringLiteral("the build output the depfile names"),
                                             QStringLiteral("file"));
    const QCommandLineOption sheetOption(QStringLiteral("sheet"),
                                         QStringLiteral("a review sheet of every picture"),
                                         QStringLiteral("file"));
    const QCommandLineOption embedOption(
        QStringLiteral("embed"),
        QStringLiteral("write C++ that embeds this binary resource file and registers it"),
        QStringLiteral("rcc file"));
    const QCommandLineOption cppOption(QStringLiteral("cpp"), QStringLiteral("C++ output"),
                                       QStringLiteral("file"));
    parser.addOptions({rootOption, outOption, qrcOption, depOption, depTargetOption, sheetOption,
                       embedOption, cppOption});
    parser.addPositionalArgument(QStringLiteral("manifest"), QStringLiteral("manifests"));
    parser.process(app);
    if (parser.isSet(embedOption)) {
        if (!parser.isSet(cppOption))
            parser.showHelp(2);
        if (!writeEmbedding(parser.value(embedOption), parser.value(cppOption))) {
            std::fprintf(stderr, "kora-artc: cannot embed %s\n",
                         qPrintable(parser.value(embedOption)));
            return 1;
        }
        return 0;
    }
    if (!parser.isSet(rootOption) || !parser.isSet(outOption) ||
        parser.positionalArguments().isEmpty()) {
        parser.showHelp(2);
    }

    Context context;
    context.artRoot = QFileInfo(parser.value(rootOption)).absoluteFilePath();
    context.toolTime = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    const QString outDir = QFileInfo(parser.value(outOption)).absoluteFilePath();

    QList<ArtItem> items;
    QStringList inputs;
    for (const QString& path : parser.positionalArguments()) {
        const Manifest manifest = readManifest(path, context.artRoot);
        if (!manifest.error.isEmpty()) {
            std::fprintf(stderr, "kora-artc: %s\n", qPrintable(manifest.error));
            return 1;
        }
        items += manifest.items;
        inputs += manifest.inputs;
    }
    QDateTime manifestTime = context.toolTime;
    for (const QString& input : inputs)
        manifestTime = std::max(manifestTime, QFileInfo(input).lastModified());

    int rendered = 0;
    QStringList sheetNames, sheetFiles;
    QSet<QString> seenNames;
    QString qrc = QStringLiteral("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n");
    for (const ArtItem& item : items) {
        if (seenNames.contains(item.name)) {
            std::fprintf(stderr, "kora-artc: %s: picture named twice: %s\n",
                         qPrintable(item.origin), qPrintable(item.name));
            return 1;
        }
        seenNames.insert(item.name);
        const QString fileName = fileNameOf(item, !parser.isSet(qrcOption));
        const QString path = outDir + QLatin1Char('/') + fileName;
        QDateTime newest = manifestTime;
        for (const QString& input : inputsOf(context, item)) {
            inputs.append(input);
            newest = std::max(newest, QFileInfo(input).lastModified());
        }
        const QFileInfo output(path);
        if (!output.exists() || output.lastModified() < newest) {
            QString error;
            if (!renderItem(context, item, path, &error)) {
                std::fprintf(stderr, "kora-artc: %s: %s: %s\n", qPrintable(item.origin),
                             qPrintable(item.name), qPrintable(error));
                return 1;
            }
            ++rendered;
        }
        sheetNames.append(item.name);
        sheetFiles.append(path);
        QString alias = item.name;
        while (alias.startsWith(QLatin1Char('/')))
            alias.remove(0, 1);
        qrc += QStringLiteral("  <file alias=\"%1\">%2</file>\n")
                   .arg(alias.toHtmlEscaped(), fileName.toHtmlEscaped());
    }
    qrc += QStringLiteral("</qresource>\n</RCC>\n");

    if (parser.isSet(sheetOption) &&
        !writeSheet(parser.value(sheetOption), sheetNames, sheetFiles)) {
        std::fprintf(stderr, "kora-artc: cannot write %s\n", qPrintable(parser.value(sheetOption)));
        return 1;
    }
    if (parser.isSet(qrcOption) && !writeIfChanged(parser.value(qrcOption), qrc.toUtf8())) {
        std::fprintf(stderr, "kora-artc: cannot write %s\n", qPrintable(parser.value(qrcOption)));
        return 1;
    }
    if (parser.isSet(depOption)) {
        inputs.removeDuplicates();
        QString dep = escapeDepfile(parser.value(depTargetOption)) + QLatin1Char(':');
        for (const QString& input : inputs)
            dep += QStringLiteral(" \\\n  ") + escapeDepfile(input);
        dep += QLatin1Char('\n');
        if (!writeIfChanged(parser.value(depOption), dep.toUtf8())) {
            std::fprintf(stderr, "kora-artc: cannot write %s\n",
                         qPrintable(parser.value(depOption)));
            return 1;
        }
    }
    if (rendered > 0)
        std::printf("kora-artc: rendered %d of %d pictures\n", rendered, int(items.size()));
    return 0;
}
