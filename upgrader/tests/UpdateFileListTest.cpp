// The file lists: what the writer records of an installed client, how the
// reader matches keys and digests, the MD5 of a file, version numbers and
// the checks that refuse a server list.

#include "UpdateFileReader.h"
#include "UpdateFileTool.h"
#include "UpdateFileWriter.h"
#include "UpdateMetaList.h"
#include "UpgraderTestSupport.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QMap>

namespace {

using upgrader::detail::MetaItem;
using upgrader::detail::MetaListError;
using upgradertest::md5Of;
using upgradertest::readAll;
using upgradertest::writeFile;

class UpdateFileListTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const
    {
        return QString::fromStdString(m_dir.str()) + "/" + name;
    }

    // Writes the list of a root and returns its Items as key -> MD5.
    QMap<QString, QString> writeAndRead(const QString& root, const QString& version)
    {
        UpdateFileWriter writer;
        EXPECT_TRUE(writer.open(path("out/local.xml")));
        writer.writeFileList(root, version);
        writer.save();
        QDomDocument document;
        EXPECT_TRUE(document.setContent(readAll(path("out/local.xml"))));
        QMap<QString, QString> items;
        const QDomNodeList nodes = document.elementsByTagName("Item");
        for (int i = 0; i < nodes.size(); ++i) {
            const QDomElement item = nodes.at(i).toElement();
            items.insert(item.attribute("Path") + "/" + item.attribute("FileName"),
                         item.attribute("MD5"));
        }
        return items;
    }

    testsupport::TempDir m_dir;
};

TEST_F(UpdateFileListTest, WriterListsFilesWithADotBelowTheRootWithTheirDigests)
{
    const QString root = path("client");
    writeFile(root + "/bin/a.dll", "alpha");
    writeFile(root + "/bin/plugins/b.dll", "beta");
    writeFile(root + "/tool.exe", "tool");
    writeFile(root + "/bin/LICENSE", "no dot, not listed");

    const QMap<QString, QString> items = writeAndRead(root, "1.2.3.4");

    const QMap<QString, QString> expected{
        {"%VERSION%/bin/a.dll", md5Of("alpha")},
        {"%VERSION%/bin/plugins/b.dll", md5Of("beta")},
        {"%VERSION%/tool.exe", md5Of("tool")},
    };
    EXPECT_EQ(items, expected);
}

TEST_F(UpdateFileListTest, WriterReplacesOnlyTheRootAtTheFrontOfAPath)
{
    // A folder deeper down that repeats the root's text keeps its name.
    const QString root = path("r");
    writeFile(root + "/bin" + root + "/x.dll", "x");
    const QMap<QString, QString> items = writeAndRead(root, "1.0.0.0");
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.firstKey(), "%VERSION%/bin" + root + "/x.dll");
}

TEST_F(UpdateFileListTest, WriterSavesTheDeclaredFormat)
{
    const QString root = path("client");
    writeFile(root + "/bin/a.dll", "alpha");
    writeAndRead(root, "1.0.3.4");
    const QByteArray text = readAll(path("out/local.xml"));
    EXPECT_TRUE(
        text.startsWith("<?xml version='1.0' encoding='UTF-8'?>\n<FileList Version=\"1.0.3.4\">\n"))
        << text.constData();
    EXPECT_TRUE(text.contains("\n    <Item ")) << text.constData();
    EXPECT_FALSE(text.startsWith("\xEF\xBB\xBF"));
}

TEST_F(UpdateFileListTest, MissingRootGivesAnEmptyListAndMissingVersionAnEmptyAttribute)
{
    const QMap<QString, QString> items = writeAndRead(path("nowhere"), QString());
    EXPECT_TRUE(items.isEmpty());
    EXPECT_TRUE(readAll(path("out/local.xml")).contains("<FileList Version=\"\"/>"));
}

TEST_F(UpdateFileListTest, WriterThatCannotOpenWritesNothing)
{
    // The folder cannot be made: a plain file stands where it would go.
    writeFile(path("plain"), "file");
    UpdateFileWriter writer;
    EXPECT_FALSE(writer.open(path("plain/sub/local.xml")));
    writer.writeFileList(path("client"), "1.0.0.0");
    writer.writeSummary();
    writer.save();
    EXPECT_FALSE(QFile::exists(path("plain/sub/local.xml")));
}

TEST_F(UpdateFileListTest, ReaderMatchesTheFirstItemOfAKeyCaseSensitively)
{
    writeFile(path("local.xml"),
              "<?xml version='1.0' encoding='UTF-8'?>\n<FileList Version=\"2.0.0.1\">\n"
              "    <Item FileName=\"a.dll\" Path=\"%VERSION%/bin\" MD5=\"" +
                  md5Of("a").toLatin1() +
                  "\"/>\n"
                  "    <Item FileName=\"a.dll\" Path=\"%VERSION%/bin\" MD5=\"" +
                  md5Of("later").toLatin1() + "\"/>\n</FileList>\n");
    UpdateFileReader reader;
    ASSERT_TRUE(reader.open(path("local.xml")));
    EXPECT_EQ(reader.fileListVersion(), "2.0.0.1");

    struct Case
    {
        const char* key;
        QString md5;
        bool same;
    } const cases[] = {
        {"%VERSION%/bin/a.dll", md5Of("a"), true},
        {"%VERSION%/bin/a.dll", md5Of("a").toUpper(), false},
        {"%VERSION%/bin/a.dll", md5Of("later"), false}, // later Items are not looked at
        {"%VERSION%/bin/A.dll", md5Of("a"), false},
        {"%VERSION%/bin/missing.dll", md5Of("a"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reader.hasSameFile(c.key, c.md5), c.same) << c.key << " " << c.md5.toStdString();
    }
}

TEST_F(UpdateFileListTest, ReaderRefusesMissingAndMalformedListsAndCanBeReopened)
{
    UpdateFileReader reader;
    EXPECT_FALSE(reader.open(path("absent.xml")));
    writeFile(path("broken.xml"), "<FileList><Item");
    EXPECT_FALSE(reader.open(path("broken.xml")));
    EXPECT_FALSE(reader.hasSameFile("%VERSION%/a.b", ""));
    EXPECT_EQ(reader.fileListVersion(), QString());

    writeFile(path("good.xml"), "<FileList Version=\"3\"/>");
    EXPECT_TRUE(reader.open(path("good.xml")));
    EXPECT_TRUE(reader.open(path("good.xml"))); // an open reader is closed first
    EXPECT_EQ(reader.fileListVersion(), "3");
}

TEST_F(UpdateFileListTest, FileMd5IsTheStandardDigestInLowerCaseHex)
{
    writeFile(path("empty.bin"), "");
    writeFile(path("abc.bin"), "abc");
    const UpdateFileTool tool;
    EXPECT_EQ(tool.fileMd5(path("empty.bin")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(tool.fileMd5(path("abc.bin")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(tool.fileMd5(path("missing.bin")), QString());
}

TEST_F(UpdateFileListTest, VersionNumbersNeedFourParts)
{
    const UpdateFileTool tool;
    struct Case
    {
        const char* text;
        int number;
    } const cases[] = {
        {"1.2.3.4", 16909060},
        {"1.2.3", 0},
        {"1.2.3.4.5", 0},
        {"1.x.3.4", 16777988},
        {"0.0.2.256", 768},
        {"", 0},
        {"255.0.0.0", static_cast<int>(0xFF000000u)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tool.versionNumber(c.text), c.number) << c.text;
    }
    EXPECT_TRUE(tool.isVersionLower("1.2.3.4", "1.2.3.5"));
    EXPECT_FALSE(tool.isVersionLower("1.2.3.5", "1.2.3.4"));
    EXPECT_FALSE(tool.isVersionLower("1.2.3.4", "1.2.3.4"));
    // Compared as signed numbers: a first part above 127 is "lower".
    EXPECT_TRUE(tool.isVersionLower("200.0.0.0", "1.0.0.0"));
}

struct MetaCase
{
    const char* name;
    QByteArray content;
    MetaListError error;
    int items;
};

QByteArray metaItem(const QByteArray& attributes)
{
    return "<FileList Version=\"1.2.3.4\"><Item " + attributes + "/></FileList>";
}

const QByteArray kDigest = md5Of("x").toLatin1();

// A list with one item that has all three attributes.
QByteArray fileItem(const QByteArray& path, const QByteArray& fileName,
                    const QByteArray& digest = kDigest)
{
    return metaItem("Path=\"" + path + "\" FileName=\"" + fileName + "\" MD5=\"" + digest + "\"");
}

class MetaListTest : public ::testing::TestWithParam<MetaCase>
{
protected:
    testsupport::TempDir m_dir;
};

TEST_P(MetaListTest, ReadsOrRefusesTheWholeList)
{
    const QString file = QString::fromStdString(m_dir.str()) + "/meta.xml";
    writeFile(file, GetParam().content);
    QList<MetaItem> items;
    EXPECT_EQ(upgrader::detail::readMetaItems(file, &items), GetParam().error);
    EXPECT_EQ(items.size(), GetParam().items);
}

const MetaCase kMetaCases[] = {
    {"BinFile", fileItem("%VERSION%/bin", "a.dll"), MetaListError::None, 1},
    {"DeeperBinFile", fileItem("%VERSION%/bin/plugins/x", "a b.dll"), MetaListError::None, 1},
    {"RootFile", fileItem("%VERSION%", "LumoUpdate.exe"), MetaListError::None, 1},
    {"TwoListsTwoItemsOtherChildrenIgnored",
     "<Lists><FileList><Item Path=\"%VERSION%\" FileName=\"a.b\" MD5=\"" + kDigest +
         "\"/><Note/></FileList><FileList><Item Path=\"%VERSION%/bin\" FileName=\"c.d\" MD5=\"" +
         kDigest + "\"/></FileList></Lists>",
     MetaListError::None, 2},
    {"BadXml", "<FileList><Item Path=", MetaListError::NotXml, 0},
    {"MissingPath", metaItem("FileName=\"a.dll\" MD5=\"" + kDigest + "\""),
     MetaListError::MissingAttribute, 0},
    {"MissingFileName", metaItem("Path=\"%VERSION%/bin\" MD5=\"" + kDigest + "\""),
     MetaListError::MissingAttribute, 0},
    {"MissingMd5", metaItem("Path=\"%VERSION%/bin\" FileName=\"a.dll\""),
     MetaListError::MissingAttribute, 0},
    {"DotDotSegment", fileItem("%VERSION%/bin/../../etc", "a.dll"), MetaListError::UnsafeName, 0},
    {"DotDotName", fileItem("%VERSION%/bin", ".."), MetaListError::UnsafeName, 0},
    {"SlashInName", fileItem("%VERSION%/bin", "../a.dll"), MetaListError::UnsafeName, 0},
    {"BackslashInName", fileItem("%VERSION%/bin", "..\\a.dll"), MetaListError::UnsafeName, 0},
    {"BackslashInPath", fileItem("%VERSION%\\bin", "a.dll"), MetaListError::UnsafeName, 0},
    {"DriveLetter", fileItem("C:/Windows", "a.dll"), MetaListError::UnsafeName, 0},
    {"DriveInName", fileItem("%VERSION%/bin", "C:a.dll"), MetaListError::UnsafeName, 0},
    {"AbsolutePath", fileItem("/etc", "passwd"), MetaListError::UnsafeName, 0},
    {"OutsideTheBinTree", fileItem("%VERSION%/plugins", "a.dll"), MetaListError::UnsafeName, 0},
    {"EmptySegment", fileItem("%VERSION%/bin//x", "a.dll"), MetaListError::UnsafeName, 0},
    {"PlaceholderTwice", fileItem("%VERSION%/bin/%VERSION%", "a.dll"), MetaListError::UnsafeName,
     0},
    {"UpperCaseDigest", fileItem("%VERSION%/bin", "a.dll", kDigest.toUpper()),
     MetaListError::BadDigest, 0},
    {"ShortDigest", fileItem("%VERSION%/bin", "a.dll", "abc"), MetaListError::BadDigest, 0},
};

INSTANTIATE_TEST_SUITE_P(Lists, MetaListTest, ::testing::ValuesIn(kMetaCases),
                         [](const ::testing::TestParamInfo<MetaCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(MetaListRules, VersionsMustNameOneServerFolder)
{
    EXPECT_TRUE(upgrader::detail::isSafeVersion("1.2.3.4"));
    EXPECT_TRUE(upgrader::detail::isSafeVersion("2.0-beta_1"));
    for (const char* bad : {"", ".", "..", "1/2", "1\\2", "1.2?x", "1 2", "%2e%2e"}) {
        EXPECT_FALSE(upgrader::detail::isSafeVersion(bad)) << bad;
    }
}

TEST(MetaListRules, NamesWithANulOrAnotherControlCharacterAreRefused)
{
    // A NUL would cut the name short where the file system sees it.
    const QString nul = QString::fromUtf8("a\0b.dll", 7);
    const QString control = QStringLiteral("a\x01b.dll");
    for (const QString& name : {nul, control}) {
        EXPECT_FALSE(upgrader::detail::isSafeItemFileName(name)) << name.size();
        EXPECT_FALSE(upgrader::detail::isSafeItemPath("%VERSION%/bin/" + name)) << name.size();
    }
    EXPECT_TRUE(upgrader::detail::isSafeItemFileName("ab.dll"));
}

} // namespace
