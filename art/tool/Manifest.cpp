/*
 * Turns a manifest text into a list of pictures with resolved templates and merged parameters. One
 * Reader goes through the main file line by line and calls itself for includes and repeats, so
 * styles, picture names, the list of files and the error are shared by all of them. A style must
 * therefore be defined before the line that uses it, and a name may occur once across all files.
 * The first error stops the reading, and the items gathered up to then stay in the result beside
 * it.
 */
#include "Manifest.h"

#include "Expression.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <cmath>

namespace {

struct Reader
{
    QString artRoot;
    Manifest result;
    QHash<QString, QMap<QString, QString>> styles;
    QHash<QString, QMap<QString, QString>> templateDefaults;
    QSet<QString> names;

    // Keeps the first message only, since later ones may be mere consequences. A non-empty error
    // is also what ends the loops in read(), including those of the including files.
    void fail(const QString& where, const QString& what)
    {
        if (result.error.isEmpty())
            result.error = where + QStringLiteral(": ") + what;
    }

    // A template beside the manifest hides a shared one of the same name; an empty result means
    // neither exists.
    QString findTemplate(const QString& manifestDir, const QString& name) const
    {
        const QString local = manifestDir + QLatin1Char('/') + name + QStringLiteral(".svg");
        if (QFileInfo::exists(local))
            return QFileInfo(local).absoluteFilePath();
        const QString shared = artRoot + QStringLiteral("/templates/") + name + QStringLiteral(".svg");
        if (QFileInfo::exists(shared))
            return QFileInfo(shared).absoluteFilePath();
        return QString();
    }

    // Parses a template once and caches the result by path, even when it is empty because the file
    // could not be opened. The first defaults comment counts, and words without a key before '='
    // are skipped silently, unlike in applyWords().
    QMap<QString, QString> defaultsOf(const QString& templatePath)
    {
        auto it = templateDefaults.find(templatePath);
        if (it != templateDefaults.end())
            return it.value();
        QMap<QString, QString> defaults;
        QFile file(templatePath);
        if (file.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromUtf8(file.readAll());
            static const QRegularExpression comment(QStringLiteral("<!--\\s*defaults:(.*?)-->"),
                QRegularExpression::DotMatchesEverythingOption);
            const auto match = comment.match(text);
            if (match.hasMatch()) {
                for (const QString& word : splitWords(match.captured(1).simplified())) {
                    const int eq = word.indexOf(QLatin1Char('='));
                    if (eq > 0)
                        defaults.insert(word.left(eq), word.mid(eq + 1));
                }
            }
        }
        templateDefaults.insert(templatePath, defaults);
        return defaults;
    }

    // Applies words from left to right, so a later one wins: "@big size=3" keeps size 3, while
    // "size=3 @big" takes the style's size if it has one. Styles are copied in at this point, so
    // redefining one later does not change earlier pictures. On failure params may be half filled,
    // and both callers then drop it.
    bool applyWords(const QStringList& words, int from, QMap<QString, QString>* params,
                    const QString& where)
    {
        for (int i = from; i < words.size(); ++i) {
            const QString& word = words[i];
            if (word.startsWith(QLatin1Char('@'))) {
                const auto style = styles.constFind(word.mid(1));
                if (style == styles.constEnd()) {
                    fail(where, QStringLiteral("unknown style ") + word);
                    return false;
                }
                for (auto p = style->constBegin(); p != style->constEnd(); ++p)
                    params->insert(p.key(), p.value());
                continue;
            }
            // The first '=' splits the word, so "a=b=c" gives key a and value "b=c", and "a="
            // gives an empty value.
            const int eq = word.indexOf(QLatin1Char('='));
            if (eq <= 0) {
                fail(where, QStringLiteral("expected key=value, got ") + word);
                return false;
            }
            params->insert(word.left(eq), word.mid(eq + 1));
        }
        return true;
    }

    void statement(const QString& line, const QString& manifestDir, const QString& where)
    {
        const QStringList words = splitWords(line);
        if (words.isEmpty())
            return;
        const QString& head = words.first();
        if (head == QLatin1String("include")) {
            if (words.size() != 2)
                return fail(where, QStringLiteral("include takes one file"));
            read(QDir(manifestDir).filePath(words[1]));
            return;
        }
        if (head == QLatin1String("style")) {
            if (words.size() < 2)
                return fail(where, QStringLiteral("style needs a name"));
            QMap<QString, QString> params;
            if (applyWords(words, 2, &params, where))
                styles.insert(words[1], params);
            return;
        }
        if (head == QLatin1String("repeat")) {
            // The raw line is passed on because splitWords() has already removed the quotes, which
            // the repeated statement still needs when it is split again.
            repeat(line, manifestDir, where);
            return;
        }
        if (words.size() < 3)
            return fail(where, QStringLiteral("expected: name WxH template ..."));
        static const QRegularExpression sizePattern(QStringLiteral("^(\\d+)x(\\d+)$"));
        const auto size = sizePattern.match(words[1]);
        if (!size.hasMatch())
            return fail(where, QStringLiteral("bad size ") + words[1]);
        ArtItem item;
        item.name = words[0];
        item.size = QSize(size.captured(1).toInt(), size.captured(2).toInt());
        item.origin = where;
        item.baseDir = manifestDir;
        item.templatePath = findTemplate(manifestDir, words[2]);
        if (item.templatePath.isEmpty())
            return fail(where, QStringLiteral("no template ") + words[2]);
        // A number too large for toInt() reads as 0, so it is refused here as an empty size.
        if (item.size.isEmpty() || item.size.width() > 4096 || item.size.height() > 4096)
            return fail(where, QStringLiteral("size out of range ") + words[1]);
        if (names.contains(item.name))
            return fail(where, QStringLiteral("picture named twice: ") + item.name);
        names.insert(item.name);
        item.params = defaultsOf(item.templatePath);
        if (!applyWords(words, 3, &item.params, where))
            return;
        // Set last, so that w and h always match the real size, whatever the template, a style or
        // the line gave.
        item.params.insert(QStringLiteral("w"), QString::number(item.size.width()));
        item.params.insert(QStringLiteral("h"), QString::number(item.size.height()));
        result.items.append(item);
    }

    // Runs the body once for each value from the first to the last, both included; a first value
    // above the last produces nothing. With i = 3, "but_{i*2:02}" becomes "but_06" before it is
    // handled like any other statement.
    void repeat(const QString& line, const QString& manifestDir, const QString& where)
    {
        static const QRegularExpression head(
            QStringLiteral("^\\s*repeat\\s+(\\w+)\\s+(-?\\d+)\\s+(-?\\d+)\\s+(.*)$"));
        const auto match = head.match(line);
        if (!match.hasMatch())
            return fail(where, QStringLiteral("expected: repeat var from to statement"));
        const QString var = match.captured(1);
        const int from = match.captured(2).toInt();
        const int to = match.captured(3).toInt();
        const QString body = match.captured(4);
        static const QRegularExpression field(QStringLiteral("\\{([^{}:]+)(:02)?\\}"));
        for (int value = from; value <= to; ++value) {
            QHash<QString, double> vars{{var, double(value)}};
            QString expanded;
            int last = 0;
            auto it = field.globalMatch(body);
            while (it.hasNext()) {
                const auto f = it.next();
                bool ok = false;
                const double number = evaluateExpression(f.captured(1), vars, &ok);
                if (!ok)
                    return fail(where, QStringLiteral("bad expression ") + f.captured(1));
                // Fields become whole numbers, with halves rounded away from zero: {i/2} gives 2
                // for i = 3.
                const long rounded = std::lround(number);
                expanded += body.mid(last, f.capturedStart() - last);
                expanded += f.captured(2).isEmpty()
                                ? QString::number(rounded)
                                : QStringLiteral("%1").arg(rounded, 2, 10, QLatin1Char('0'));
                last = f.capturedEnd();
            }
            expanded += body.mid(last);
            statement(expanded, manifestDir, where);
        }
    }

    void read(const QString& path)
    {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        // The path is recorded before the file is parsed, so a manifest that includes itself,
        // directly or through another, ends with an error instead of endless recursion.
        if (result.inputs.contains(absolute))
            return fail(path, QStringLiteral("included twice"));
        result.inputs.append(absolute);
        QFile file(absolute);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return fail(path, QStringLiteral("cannot read"));
        const QString dir = QFileInfo(absolute).absolutePath();
        QTextStream in(&file);
        in.setCodec("UTF-8");
        int number = 0;
        while (!in.atEnd() && result.error.isEmpty()) {
            QString line = in.readLine();
            ++number;
            // Only a '#' at the start of a line makes a comment; later in the line it is ordinary
            // text, so colour=#ff0000 works.
            if (line.trimmed().startsWith(QLatin1Char('#')))
                continue;
            statement(line, dir, absolute + QLatin1Char(':') + QString::number(number));
        }
    }
};

} // namespace

// Quotes may open anywhere in a word and are dropped: text="a b" becomes the single word text=a b.
// The flag any tells an empty quoted word, which is kept, from a mere run of spaces. An unclosed
// quote extends to the end of the line.
QStringList splitWords(const QString& line)
{
    QStringList words;
    QString word;
    bool quoted = false;
    bool any = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (c.isSpace() && !quoted) {
            if (any)
                words.append(word);
            word.clear();
            any = false;
        } else {
            word.append(c);
            any = true;
        }
    }
    if (any)
        words.append(word);
    return words;
}

Manifest readManifest(const QString& path, const QString& artRoot)
{
    Reader reader;
    reader.artRoot = artRoot;
    reader.read(path);
    return reader.result;
}
