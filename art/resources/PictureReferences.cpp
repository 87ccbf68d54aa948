/*
 * Collects picture names from source text and decides whether a list of shipped names covers them.
 * referencesInFile picks a reading by file suffix: C++ goes through stringLiterals first, so that
 * names in comments do not count, installer XML is searched by attribute, and other files are
 * searched line by line. C++ literals and plain lines both end in referencesInText, which
 * separates resources from skin files. Each reference carries its place as "file:line" for
 * reports. isProvided is a separate step that a caller runs on the names found. Nothing is kept
 * between calls apart from constant patterns and lists.
 */
#include "PictureReferences.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace picturerefs {

// One pass over the text in which each branch consumes a whole token: a comment, a character
// literal or a string. That keeps quotes inside comments from opening a string, and "//" inside a
// string from starting a comment.
QList<QPair<QString, int>> stringLiterals(const QString& source)
{
    QList<QPair<QString, int>> literals;
    int line = 1;
    int i = 0;
    const int n = source.size();
    int lastEnd = -1; // where the previous literal ended, to join adjacent ones
    while (i < n) {
        const QChar c = source[i];
        if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && source[i + 1] == QLatin1Char('/')) {
            while (i < n && source[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && source[i + 1] == QLatin1Char('*')) {
            i += 2;
            // Looks two characters ahead for the closing mark. An unclosed comment runs to the end
            // of the text, where the outer loop stops as well.
            while (i + 1 < n && !(source[i] == QLatin1Char('*') && source[i + 1] == QLatin1Char('/'))) {
                if (source[i] == QLatin1Char('\n'))
                    ++line;
                ++i;
            }
            i += 2;
        } else if (c == QLatin1Char('\'')) {
            ++i;
            // A backslash takes the next character with it, so an escaped quote does not end the
            // literal. Skipping these literals also keeps a '"' from opening a string.
            while (i < n && source[i] != QLatin1Char('\'') && source[i] != QLatin1Char('\n'))
                i += source[i] == QLatin1Char('\\') ? 2 : 1;
            ++i;
        } else if (c == QLatin1Char('"')) {
            const int startLine = line;
            QString text;
            ++i;
            while (i < n && source[i] != QLatin1Char('"') && source[i] != QLatin1Char('\n')) {
                if (source[i] == QLatin1Char('\\') && i + 1 < n) {
                    // Only \n is translated; for another escape the character after the backslash
                    // is kept, so \" gives a plain quote.
                    text += source[i + 1] == QLatin1Char('n') ? QChar('\n') : source[i + 1];
                    i += 2;
                } else {
                    text += source[i++];
                }
            }
            ++i;
            bool adjacent = false;
            if (lastEnd >= 0 && !literals.isEmpty()) {
                adjacent = true;
                for (int k = lastEnd; k < i - text.size() - 2 && adjacent; ++k) {
                    if (!source[k].isSpace())
                        adjacent = false;
                }
            }
            // Joining extends the earlier entry and leaves its line alone, so a name split over
            // several lines is reported where its first piece starts.
            if (adjacent)
                literals.last().first += text;
            else
                literals.append({text, startLine});
            // Set after a join too, so that a third piece can be joined to the first two.
            lastEnd = i;
        } else {
            ++i;
        }
    }
    return literals;
}

bool isPictureName(const QString& name)
{
    // Pages, style sheets and archives are resources but not pictures; the
    // archives (the installer's payload and skin) are checked by its tests.
    static const QStringList others{QStringLiteral(".html"), QStringLiteral(".qss"),
                                    QStringLiteral(".css"), QStringLiteral(".xml")};
    for (const QString& suffix : others) {
        if (name.endsWith(suffix, Qt::CaseInsensitive))
            return false;
    }
    // Names arrive without their ":/" lead. These folder prefixes are compared with case, unlike
    // the suffixes above.
    return !name.startsWith(QLatin1String("ZIPRES/")) && !name.startsWith(QLatin1String("Qss/")) &&
           !name.startsWith(QLatin1String("qss/hallqss"));
}

QList<Reference> referencesInText(const QString& text, const QString& where)
{
    QList<Reference> found;
    // The lookbehind rejects a colon that follows a letter or digit, so the ":/" in "C:/x" is no
    // match. "%" is allowed in names to keep placeholders such as "%1" for isProvided.
    static const QRegularExpression resource(
        QStringLiteral("(?<![A-Za-z0-9_])(?:qrc)?:/([A-Za-z0-9_.!%/\\-]+)"));
    static const QRegularExpression skin(
        QStringLiteral("(?<![A-Za-z0-9_])skin/([A-Za-z0-9_.%/\\-]*)"));
    // A copy in which resource matches are blanked before the skin search. Otherwise
    // ":/Hall/skin/a.png" would be reported a second time, as the skin file "a.png".
    QString rest = text;
    auto it = resource.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        // Full stops that end a sentence are not part of a name. A name made only of dots becomes
        // empty and is dropped below.
        QString name = match.captured(1);
        while (name.endsWith(QLatin1Char('.')))
            name.chop(1);
        // The "/" of an unquoted HTML attribute's "/>" is not part of the name.
        if (name.endsWith(QLatin1Char('/')) && text.mid(match.capturedEnd(), 1) == QLatin1String(">"))
            name.chop(1);
        if (!name.isEmpty() && !name.startsWith(QLatin1Char('/')) && // "://" of a URL
            name != QLatin1String("...") && isPictureName(name)) {
            found.append({Kind::Resource, name, where});
        }
        // This runs for rejected names as well. The blanks have the same length as the match, so
        // the offsets taken from text stay valid in rest.
        rest.replace(match.capturedStart(), match.capturedLength(),
                     QString(match.capturedLength(), QLatin1Char(' ')));
    }
    auto skins = skin.globalMatch(rest);
    while (skins.hasNext()) {
        const auto match = skins.next();
        QString name = match.captured(1);
        while (name.endsWith(QLatin1Char('.')))
            name.chop(1);
        // The pattern also accepts a bare "skin/", which names no file.
        if (!name.isEmpty())
            found.append({Kind::SkinFile, name, where});
    }
    return found;
}

namespace {

QString readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty text and so yields no references, without an
    // error.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Lines count from 1: in "a\nb", offset 2 has one line break before it and gives 2.
int lineOf(const QString& text, int offset)
{
    return text.left(offset).count(QLatin1Char('\n')) + 1;
}

QString xmlUnescape(QString text)
{
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&#10;"), QStringLiteral("\n"));
    // The ampersand comes last so that nothing is unescaped twice: "&amp;lt;" must end as "&lt;",
    // not as "<".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

// Installer layouts name their pictures in attributes ending in "image",
// either plainly or as file='...' with drawing options.
QList<Reference> installerReferences(const QString& text, const QString& displayName)
{
    QList<Reference> found;
    static const QRegularExpression attribute(QStringLiteral("\\b\\w*image=\"([^\"]*)\""));
    static const QRegularExpression fileOption(QStringLiteral("file='([^']*)'"));
    auto it = attribute.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        QString value = match.captured(1);
        const auto file = fileOption.match(value);
        // With drawing options, only the quoted path counts: file='a.png' corner='1' gives a.png.
        // Without a file option the whole value is taken as the name.
        if (file.hasMatch())
            value = file.captured(1);
        if (!value.isEmpty()) {
            found.append({Kind::InstallerSkin, value,
                          displayName + QLatin1Char(':') +
                              QString::number(lineOf(text, match.capturedStart()))});
        }
    }
    return found;
}

} // namespace

QList<Reference> referencesInFile(const QString& path, const QString& displayName)
{
    const QString text = readAll(path);
    const QString suffix = QFileInfo(path).suffix().toLower();
    QList<Reference> found;
    // The suffix was lowered above, so "CPP" is treated like "cpp".
    if (suffix == QLatin1String("cpp") || suffix == QLatin1String("h")) {
        for (const auto& literal : stringLiterals(text)) {
            found += referencesInText(literal.first,
                                      displayName + QLatin1Char(':') + QString::number(literal.second));
        }
        return found;
    }
    if (suffix == QLatin1String("xml"))
        return installerReferences(text, displayName);
    // Forms, style sheets and HTML: line by line.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // Unescaping follows the split into lines, so a "&#10;" that turns into a line break
        // cannot shift the reported line numbers.
        const QString line = suffix == QLatin1String("ui") ? xmlUnescape(lines[i]) : lines[i];
        found += referencesInText(line, displayName + QLatin1Char(':') + QString::number(i + 1));
    }
    return found;
}

// Tries the exact name, then placeholders, then prefixes. All comparisons respect case.
bool isProvided(const QString& name, const QStringList& shipped)
{
    if (shipped.contains(name))
        return true;
    static const QRegularExpression placeholderPattern(QStringLiteral("%\\d"));
    if (name.contains(placeholderPattern)) {
        // Each "%N" stands for one path segment's worth of text.
        QStringList parts = name.split(placeholderPattern);
        // The fixed pieces are escaped so that a dot matches only a dot. "Hall/but_%1.png" accepts
        // "Hall/but_close.png", but not "Hall/but_a/b.png", since a placeholder cannot cross a
        // "/".
        for (QString& part : parts)
            part = QRegularExpression::escape(part);
        const QString body = parts.join(QStringLiteral("[^/]+"));
        const QRegularExpression exact(QLatin1Char('^') + body + QLatin1Char('$'));
        // A placeholder may also stand for a base the code completes.
        const QRegularExpression base(QLatin1Char('^') + body + QStringLiteral("[._]"));
        // The base pattern has no end anchor: "Hall/%1_but" also accepts "Hall/red_but_hot.png",
        // because "_" follows the base.
        for (const QString& item : shipped) {
            if (exact.match(item).hasMatch() || base.match(item).hasMatch())
                return true;
        }
        // The prefix rules below would compare "%1" literally, so a name with a placeholder is
        // settled here.
        return false;
    }
    const bool openEnded = name.endsWith(QLatin1Char('_')) || name.endsWith(QLatin1Char('-')) ||
                           name.endsWith(QLatin1Char('/'));
    for (const QString& item : shipped) {
        // An open-ended name accepts whatever follows it. Another must be followed by "_" or ".",
        // so "but_close" is not satisfied by "but_closed.png".
        if (openEnded ? item.startsWith(name)
                      : (item.startsWith(name + QLatin1Char('_')) ||
                         item.startsWith(name + QLatin1Char('.')))) {
            return true;
        }
    }
    return false;
}

} // namespace picturerefs
