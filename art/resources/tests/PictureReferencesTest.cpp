// Every picture that the code, the forms, the style sheets, the HTML templates
// and the installer's layouts name must ship: as a resource of a library
// linked here, in the skin/ folder beside the programs, or in the installer's
// skin archive.

#include "PictureReferences.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

using picturerefs::Kind;
using picturerefs::Reference;

namespace {

// The folders of the deliverables whose sources name pictures.
const char* const kSourceFolders[] = {
    "platform", "datahub", "widgetkit", "chat", "playview", "roompanel", "micline",
    "audiencelist", "roomtoolbar", "cards", "lobby", "upgrader", "installer", "host",
};

// Takes a path relative to the source root, with forward slashes. The exclusion comes first, so a
// .cpp below a tests or tools folder is dropped even though its suffix is listed. Matching is
// case-sensitive.
bool isScanned(const QString& relative)
{
    // The slashes on both sides make this match whole folder names only: "chat/tests/a.cpp" is
    // dropped, "chat/mytests/a.cpp" is kept. The leading slash is always there to find, because
    // allReferences() passes paths that begin with a source folder.
    if (relative.contains(QLatin1String("/tests/")) || relative.contains(QLatin1String("/tools/")))
        return false;
    static const QStringList suffixes{QStringLiteral(".cpp"), QStringLiteral(".h"),
                                      QStringLiteral(".ui"),  QStringLiteral(".qss"),
                                      QStringLiteral(".css"), QStringLiteral(".html")};
    for (const QString& suffix : suffixes) {
        if (relative.endsWith(suffix))
            return true;
    }
    // Style sheets kept without a suffix, and the installer's layouts.
    return relative.contains(QLatin1String("/qss/")) ||
           (relative.startsWith(QLatin1String("installer/skin/")) &&
            relative.endsWith(QLatin1String(".xml")));
}

// Gathers the references of every scanned file, duplicates included. A folder that does not exist
// yields no files and no error, so a wrong entry in kSourceFolders goes unnoticed here; only the
// minimum count in EveryNamedPictureShips guards against a scan that found almost nothing.
QList<Reference> allReferences()
{
    const QDir root(QStringLiteral(KORA_SOURCE_DIR));
    QList<Reference> found;
    for (const char* folder : kSourceFolders) {
        QDirIterator it(root.filePath(QLatin1String(folder)), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = root.relativeFilePath(path);
            if (isScanned(relative))
                found += picturerefs::referencesInFile(path, relative);
        }
    }
    return found;
}

// Names are relative to the folder, so bin/skin/vedio/bg_mvideo.png is listed as
// "vedio/bg_mvideo.png", the form in which the scanner reports a skin reference. A folder that
// does not exist gives an empty list.
QStringList filesUnder(const QString& folder)
{
    QStringList names;
    const QDir dir(folder);
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(dir.relativeFilePath(it.next()));
    return names;
}

QStringList resourceNames()
{
    QStringList names;
    QDirIterator it(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
    // Dropping the two characters ":/" turns ":/Hall/but_min" into "Hall/but_min", the form of a
    // resource reference's name.
    while (it.hasNext())
        names.append(it.next().mid(2));
    return names;
}

} // namespace

TEST(PictureReferences, ScannerReadsOnlyNamesInCodeStrings)
{
    // Each line is one trap: commented-out names, a literal split over two lines that must be
    // joined before its name is whole, "//" inside a string that must not start a comment, and a
    // quote character that must not open a string. The last literal has the form of a resource
    // name but must yield nothing.
    const QString source = QStringLiteral(
        "// \":/Commented/out\"\n"
        "/* \":/Also/out\" */\n"
        "auto a = QStringLiteral(\":/Hall/but_min\");\n"
        "auto b = \"background: url(:/GiftWeb/skin/\"\n"
        "         \"but_pagel.png); border: 0\";\n"
        "auto c = \"http://example.invalid/skin/no\";\n"
        "auto d = folder + \"/skin/vedio/bg_mvideo.png\";\n"
        "char e = '\"';\n"
        "auto f = QString(\"qrc:/ChatWidget/pic_ico_vest_%1\").arg(level);\n"
        "auto g = \"<img src=qrc:/ChatWidget/ico_title!/>\";\n"
        "auto h = QStringLiteral(\":/ZIPRES/101\"); // an archive, not a picture\n");
    QStringList names;
    for (const auto& literal : picturerefs::stringLiterals(source)) {
        // The prefix records the kind next to the name, so one list comparison checks kind, name
        // and order. Every kind other than Resource shows as "S".
        for (const Reference& ref : picturerefs::referencesInText(literal.first, QString()))
            names.append((ref.kind == Kind::Resource ? QStringLiteral("R ") : QStringLiteral("S ")) +
                         ref.name);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("R Hall/but_min"),
                                  QStringLiteral("R GiftWeb/skin/but_pagel.png"),
                                  QStringLiteral("S no"),
                                  QStringLiteral("S vedio/bg_mvideo.png"),
                                  QStringLiteral("R ChatWidget/pic_ico_vest_%1"),
                                  QStringLiteral("R ChatWidget/ico_title!")}));
}

TEST(PictureReferences, NamesMatchExactlyByPlaceholderOrAsBase)
{
    const QStringList shipped{QStringLiteral("A/pic_ico_vest_3"), QStringLiteral("A/but_close_hot"),
                              QStringLiteral("v/bg_mvideo.png"), QStringLiteral("A/but_flower_nor")};
    // With the shipped names above, "A/but_close" passes as the base of "A/but_close_hot", but
    // "A/but_clo" stops inside a word and fails. "%1" stands for the 3 of "pic_ico_vest_3", a
    // missing suffix is allowed, and "A/" needs just some picture in that folder. A state that is
    // not shipped, such as "_push", is not excused by another state.
    struct Case
    {
        const char* name;
        bool provided;
    } cases[] = {
        {"A/pic_ico_vest_3", true},  {"A/pic_ico_vest_%1", true}, {"A/pic_ico_vip_%1", false},
        {"A/but_close", true},       {"A/but_clo", false},        {"v/bg_mvideo", true},
        {"A/but_flower_", true},     {"A/", true},                {"B/", false},
        {"A/but_close_push", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(picturerefs::isProvided(QString::fromUtf8(c.name), shipped), c.provided) << c.name;
}

TEST(PictureReferences, EveryNamedPictureShips)
{
    const QList<Reference> references = allReferences();
    // Without this floor a broken scan would leave nothing to check and the test would pass.
    // ASSERT ends the test here, before the comparison.
    ASSERT_GT(references.size(), 100) << "the scan found too few names to be complete";

    const QStringList resources = resourceNames();
    // Read from the build folder, so the skin files must have been put there before this test
    // runs.
    const QStringList skin = filesUnder(QStringLiteral(KORA_BINARY_DIR "/bin/skin"));
    const QStringList installer = filesUnder(QStringLiteral(KORA_INSTALLER_SKIN_DIR));

    QStringList missing;
    for (const Reference& ref : references) {
        // The last branch takes every kind that is neither Resource nor SkinFile. A new Kind needs
        // its own branch both here and in the choice of lead below, or it is looked up among the
        // installer's files.
        const QStringList& shipped = ref.kind == Kind::Resource  ? resources
                                     : ref.kind == Kind::SkinFile ? skin
                                                                  : installer;
        if (!picturerefs::isProvided(ref.name, shipped)) {
            const char* lead = ref.kind == Kind::Resource  ? ":/"
                               : ref.kind == Kind::SkinFile ? "skin/"
                                                            : "installer skin: ";
            missing.append(ref.where + QStringLiteral("  ") + QLatin1String(lead) + ref.name);
        }
    }
    // Repeats of the same line collapse, so the count in the message is of distinct lines, and all
    // of them are reported in one run.
    missing.removeDuplicates();
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " pictures are named but not shipped:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
}
