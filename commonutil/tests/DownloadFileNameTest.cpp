// The one rule for local names of downloaded files, and which addresses are
// downloaded at all.

#include "DownloadFileName.h"

#include <gtest/gtest.h>

namespace {

// Runs tables of inputs through the two naming functions and the address check and compares each
// result with the expected one. Both naming functions must agree on the last path part, and an
// empty QString stands for a refusal. The functions are called directly, so no server or folder is
// needed here.
struct NameCase
{
    const char* input;
    QString expected; // empty: refused
};

TEST(DownloadFileNameTest, ReducesAddressesToASafeBaseName)
{
    // These rows pass only if escapes are decoded before the name is cut at the last separator:
    // "..%2F..%2Fevil.txt" becomes "../../evil.txt" and then "evil.txt". A backslash separates
    // too, and a decoded control character refuses the name.
    const NameCase cases[] = {
        {"http://h/a/b/pic.png", QStringLiteral("pic.png")},
        {"http://h/pic.png?v=1#top", QStringLiteral("pic.png")},
        {"http://h/x/%E5%9B%BE.png", QStringLiteral("图.png")},
        {"http://h/x/..%2F..%2Fevil.txt", QStringLiteral("evil.txt")},
        {"http://h/x/a%5Cb.txt", QStringLiteral("b.txt")},
        {"http://h/a/b/", QString()},
        {"http://h/", QString()},
        {"http://h", QString()},
        {"http://h/a/..", QString()},
        {"http://h/a/%2e%2e", QString()},
        {"http://h/a/.", QString()},
        {"http://h/a/bad%00name", QString()},
        {"http://h/a/line%0Abreak", QString()},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(commonutil::downloadFileName(QString::fromUtf8(c.input)), c.expected);
    }
}

TEST(DownloadFileNameTest, ReducesReceivedNamesByTheSameRule)
{
    // A leading dot alone is no reason to refuse: ".hidden" stays, while exactly "." and ".." give
    // nothing.
    const NameCase cases[] = {
        {"pic.png", QStringLiteral("pic.png")},
        {"a/b/c.png", QStringLiteral("c.png")},
        {"..\\..\\windows.ini", QStringLiteral("windows.ini")},
        {"../../etc/passwd", QStringLiteral("passwd")},
        {"/abs/path.gif", QStringLiteral("path.gif")},
        {".hidden", QStringLiteral(".hidden")},
        {"", QString()},
        {".", QString()},
        {"..", QString()},
        {"dir/", QString()},
        {"a/..", QString()},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(commonutil::safeFileName(QString::fromUtf8(c.input)), c.expected);
    }
    // The address and the name it was built from give the same local name.
    EXPECT_EQ(commonutil::downloadFileName(QStringLiteral("http://img.example/gift/") +
                                           QStringLiteral("rose.gif")),
              commonutil::safeFileName(QStringLiteral("rose.gif")));
}

TEST(DownloadFileNameTest, RefusesOverlongNames)
{
    // The limit counts encoded bytes, not characters, and a name beyond it is refused whole
    // instead of being cut.
    EXPECT_EQ(commonutil::safeFileName(QString(255, QLatin1Char('a'))), QString(255, QLatin1Char('a')));
    EXPECT_TRUE(commonutil::safeFileName(QString(256, QLatin1Char('a'))).isEmpty());
    // 86 three-byte characters are 258 bytes.
    EXPECT_TRUE(commonutil::safeFileName(QString(86, QChar(0x56FE))).isEmpty());
}

TEST(DownloadFileNameTest, DownloadsOnlyHttpAndHttps)
{
    const struct
    {
        const char* url;
        bool downloadable;
    } cases[] = {
        {"http://h/x", true},
        {"https://h/x", true},
        {"HTTPS://H/x", true},
        {"ftp://h/x", false},
        {"file:///etc/hostname", false},
        {"data:text/plain,abc", false},
        {"http:///x", false},
        {"x/y.png", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(commonutil::isDownloadableUrl(QUrl(QString::fromUtf8(c.url))), c.downloadable);
    }
}

} // namespace
