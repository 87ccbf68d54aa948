// The snippets of the gift message area: their exact shapes, the running
// numbers of gift lines, the picture rhythm and its log line, the look-ups
// of recipients, nobles, cars and the own user, escaping of every user
// text, and a page that really shows a line with its style and picture.

#include "giftarea/GiftAreaManger.h"

#include "LogFlush.h"
#include "giftarea/CGiftWebWidget.h"
#include "giftarea/GiftAreaTestSupport.h"
#include "testsupport/qt/QtWait.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QWebElement>
#include <QWebFrame>

#include <vector>

using gatest::GiftAreaTest;

namespace {

// The running numbers of the gift lines of a text, in order.
std::vector<int> numbersOf(const QString& html)
{
    std::vector<int> numbers;
    // The words between the two names of a gift line stand in a span of the same class; asking for
    // digits alone leaves that one out.
    static const QRegularExpression pattern(
        QStringLiteral("<span class=\"col34373B pr6\">(\\d+)</span>"));
    auto it = pattern.globalMatch(html);
    while (it.hasNext()) {
        numbers.push_back(it.next().captured(1).toInt());
    }
    return numbers;
}

// The map is emptied first, so afterwards exactly one car is configured and every other id is
// unknown.
void setCar(int carId, const QString& picture)
{
    ShowDataManager* data = gatest::data();
    QMutexLocker lock(&ShowDataManagerLocks::carConfig(data));
    data->m_carConfigMap.clear();
    CARCONFIG car;
    car.m_nCarId = carId;
    car.m_strCarImgPath = picture;
    data->m_carConfigMap.insert(carId, car);
}

// The log is flushed before it is read, or lines still held back would be missing from the count.
// A file that cannot be opened counts as 0 lines, which is also right before the first one is
// written.
int logLines(const QString& path)
{
    commonutil::FlushLog();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    return file.readAll().count("\n");
}

// Each text holds at least one character that escaping must change, so finding it unchanged in a
// snippet proves that a path left it raw.
const char* const kHostile[] = {"<script>alert(1)</script>", "<img src=x onerror=y>",
                                "\"><b>x</b>", "a&b'c"};

} // namespace

// Level n uses the name at place n - 1, so 4 gives bo. Levels outside 1 to 7 must give an empty
// text and not a picture that does not exist. The first argument picks the big picture or the
// small one.
TEST_F(GiftAreaTest, NobleIconsExistForTheSevenLevelsOnly)
{
    GiftAreaManger builder;
    const char* const names[] = {"xu", "na", "zi", "bo", "ho", "go", "wa"};
    for (int level = 1; level <= 7; ++level) {
        const QString name = QLatin1String(names[level - 1]);
        EXPECT_EQ(builder.GetNobleIconHtml(false, level),
                  QStringLiteral("<img src=\"qrc:/GiftWeb/%1_16\"/></i>").arg(name));
        EXPECT_EQ(builder.GetNobleIconHtml(true, level),
                  QStringLiteral("<img src=\"qrc:/GiftWeb/big_%1\"/></i>").arg(name));
    }
    for (int level : {0, 8, -1}) {
        EXPECT_TRUE(builder.GetNobleIconHtml(false, level).isEmpty()) << level;
        EXPECT_TRUE(builder.GetNobleIconHtml(true, level).isEmpty()) << level;
    }
}

TEST_F(GiftAreaTest, PromotionLinesFollowTheTemplateAndNeedAKnownUserById)
{
    GiftAreaManger builder;
    // A level past the seven has neither promotion words nor a picture, but the line with the name
    // is still written.
    EXPECT_EQ(builder.GetNobleUpHtml(QStringLiteral("nick"), static_cast<NobleLel>(8)),
              QStringLiteral(" <div class=\"mt20\"><p class=\"pl6\"><span class = \"col34373B "
                             "pr10\">nick</span><span class=\"cola04093 pr20\"> </p> </div>"));
    EXPECT_EQ(builder.GetNobleUpHtml(QStringLiteral("nick"), duke_lvl),
              QStringLiteral(" <div class=\"mt20\"><p class=\"pl6\"><span class = \"col34373B "
                             "pr10\">nick</span><span class=\"cola04093 pr20\">荣升公爵</span>"
                             "<img src=\"qrc:/GiftWeb/big_go\"/></i> </p> </div>"));
    // The qint64 argument picks the overload that looks the user up. An id that is not in the room
    // gives no line, while a known one must give the same line as its nickname does.
    EXPECT_TRUE(builder.GetNobleUpHtml(qint64(404), duke_lvl).isEmpty());
    gatest::addUser(40, QStringLiteral("known"), 0);
    EXPECT_EQ(builder.GetNobleUpHtml(qint64(40), Lord_lvl),
              builder.GetNobleUpHtml(QStringLiteral("known"), Lord_lvl));
}

// The lines are numbered from first on, count of them: first 199 with count 3 gives 199, 200 and
// 201, also with a rest of 2. A count of 0 gives no line.
TEST_F(GiftAreaTest, GiftListsShowEachRunningNumberOfTheBatchOrTheRest)
{
    GiftAreaManger builder;
    struct Case
    {
        qint64 first, count, rest;
        std::vector<int> numbers;
    };
    const Case cases[] = {{1, 3, 0, {1, 2, 3}},
                          {199, 3, 2, {199, 200, 201}},
                          {991, 10, 0, {991, 992, 993, 994, 995, 996, 997, 998, 999, 1000}},
                          {1001, 1, 0, {1001}},
                          {0, 0, 0, {}}};
    for (const Case& c : cases) {
        const QString html = builder.GetGiftListHtml(2, QStringLiteral("s"), 9,
                                                     QStringLiteral("a"), 31, c.first, c.count,
                                                     c.rest);
        // The lists are compared in order, so a missing, repeated or swapped number fails.
        EXPECT_EQ(numbersOf(html), c.numbers) << c.first;
        // An empty number list would also fit lines that show no number, so the snippet itself is
        // checked here.
        if (c.numbers.empty()) {
            EXPECT_TRUE(html.isEmpty());
        }
    }
}

// The recipient's name is passed empty, so name and level come from the room: level 3 gives the zi
// icon beside "found", while the sender's level 2 is passed in and gives na. The text is compared
// whole, so a changed space or class in the template fails here.
TEST_F(GiftAreaTest, OneGiftLineHasTheExactShape)
{
    gatest::setCatalogue({gatest::makeGift(31, 1, QStringLiteral("1"), QStringLiteral("1"))});
    gatest::addUser(9, QStringLiteral("found"), 3);
    GiftAreaManger builder;
    EXPECT_EQ(builder.GetGiftHtml(2, QStringLiteral("s"), 9, QString(), 31, 1),
              QStringLiteral(" <div class=\"mt20\"><p class=\"pl6\"> <i class=\"pr2\">"
                             "<img src=\"qrc:/GiftWeb/na_16\"/></i>"
                             "<span class=\"col34373B\">s</span> <span class=\"col34373B pr6\">"
                             "送给</span><img src=\"qrc:/GiftWeb/zi_16\"/></i>"
                             "<span class=\"col34373B\">found</span><i class=\"pl20\">"
                             "&nbsp<img src=\"file:///nonexistent/anim31.gif\" width=\"64\" "
                             "height=\"64\"/></i><span class=\"col34373B pr6\">1</span>"
                             "</p></div>"));
}

// The rhythm follows the number divided by 30. 29 / 30 is 0, 30 / 30 and 59 / 30 are 1, 60 / 30
// and 89 / 30 are 2, and 90 / 30 is 3: even results put a space before the picture and write a log
// line, odd ones do neither.
TEST_F(GiftAreaTest, PictureRhythmAndItsLogLineChangeEveryThirtyNumbers)
{
    gatest::setCatalogue({gatest::makeGift(31, 1, QStringLiteral("1"), QStringLiteral("1"))});
    GiftAreaManger builder;
    const QString log = QDir::current().filePath(QStringLiteral("log/GiftInfo.txt"));
    struct Case
    {
        qint64 number;
        bool spaced;
    };
    const Case cases[] = {{1, true},   {29, true},  {30, false}, {59, false},
                          {60, true},  {89, true},  {90, false}};
    // The count runs on over all cases and starts at 0, so the log must hold no lines when the
    // test begins.
    int expectedLogLines = 0;
    for (const Case& c : cases) {
        const QString html = builder.GetGiftListHtml(0, QStringLiteral("s"), 9,
                                                     QStringLiteral("a"), 31, c.number, 1, 0);
        EXPECT_EQ(html.contains(QStringLiteral("&nbsp<img src=\"file:///")), c.spaced) << c.number;
        // Lines of a list show the picture 66 pixels wide, where a single gift line uses 64.
        EXPECT_TRUE(html.contains(QStringLiteral("width=\"66\""))) << c.number;
        expectedLogLines += c.spaced ? 1 : 0;
        EXPECT_EQ(logLines(log), expectedLogLines) << c.number;
    }
    commonutil::FlushLog();
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll())
                    .contains(QStringLiteral("礼物图片地址：/nonexistent/anim31.gif")));
    // Lines by user ids write no log line; a gift missing from the
    // catalogue has no picture.
    builder.GetGiftHtml(qint64(7), qint64(9), qint64(31), qint64(1), false);
    // Gift 77 is not in the catalogue, and with level 0 for the sender and an unknown recipient no
    // icon is left either, so the line must hold no picture at all.
    const QString unknown =
        builder.GetGiftHtml(0, QStringLiteral("s"), 9, QStringLiteral("a"), 77, 1);
    EXPECT_FALSE(unknown.contains(QStringLiteral("<img")));
    EXPECT_EQ(logLines(log), expectedLogLines);
}

// A name passed by the caller wins over the room's, even when the room knows the recipient. Only
// an empty one is looked up.
TEST_F(GiftAreaTest, RecipientNamesComeFromTheCallerOrTheRoom)
{
    gatest::addUser(9, QStringLiteral("room name"), 0);
    gatest::addUser(7, QStringLiteral("giver"), 5);
    GiftAreaManger builder;
    EXPECT_TRUE(builder.GetGiftHtml(0, QStringLiteral("s"), 9, QString(), 1, 1)
                    .contains(QStringLiteral(">room name<")));
    const QString given = builder.GetGiftHtml(0, QStringLiteral("s"), 9, QStringLiteral("given"), 1, 1);
    EXPECT_TRUE(given.contains(QStringLiteral(">given<")));
    EXPECT_FALSE(given.contains(QStringLiteral("room name")));
    // By ids: the sender's badge and name from the room, the recipient's too.
    const QString byIds = builder.GetGiftHtml(qint64(7), qint64(9), qint64(1), qint64(4), true);
    EXPECT_TRUE(byIds.contains(QStringLiteral("ho_16")));
    EXPECT_TRUE(byIds.contains(QStringLiteral(">giver<")));
    EXPECT_TRUE(byIds.contains(QStringLiteral(">room name<")));
    // A sender who is not in the room does not stop the line: it is written with an empty name and
    // no icon, and the recipient is still looked up.
    const QString unknownSender =
        builder.GetGiftHtml(qint64(404), qint64(9), qint64(1), qint64(4), true);
    EXPECT_TRUE(unknownSender.contains(QStringLiteral(" <i class=\"pr2\"><span class=\"col34373B\"></span>")));
}

TEST_F(GiftAreaTest, ShoutsShowTheNobleStyleOfTheirSender)
{
    GiftAreaManger builder;
    // A user without a noble level, known or not, gets the bare frame of the line: neither name
    // nor words are shown.
    EXPECT_EQ(builder.GetTalkHtml(20, QStringLiteral("x")),
              QStringLiteral("<div class=\"mt20\"><p class=\"pl6\"></span></p></div>"));
    struct Case
    {
        int level;
        const char* colour;
    };
    const Case cases[] = {{1, "col88b988"}, {3, "col349c40"}, {6, "cola04093"}, {7, "cold87000"}};
    for (const Case& c : cases) {
        gatest::setVip(20, QStringLiteral("noble"), c.level);
        // The words hold both entities and raw markup. They are decoded before they are escaped;
        // escaping alone would escape the ampersand of each entity once more, and the reader would
        // see the entity instead of the sign.
        const QString html = builder.GetTalkHtml(20, QStringLiteral("&lt;i&gt;hi<b>"));
        EXPECT_TRUE(html.contains(QLatin1String(c.colour))) << c.level;
        EXPECT_TRUE(html.contains(QStringLiteral("&nbspnoble&nbsp"))) << c.level;
        // Entities the sending bar wrote show as the characters typed; raw
        // markup shows as text.
        EXPECT_TRUE(html.contains(QStringLiteral("&lt;i&gt;hi&lt;b&gt;</span></p></div>")))
            << c.level;
    }
    gatest::setVip(20, QStringLiteral("noble"), 0);
    EXPECT_EQ(builder.GetTalkHtml(20, QStringLiteral("x")),
              QStringLiteral("<div class=\"mt20\"><p class=\"pl6\"></span></p></div>"));
}

// The link target 123 is what the message area's linkClicked takes as the wish to open a noble
// title, so the two must stay the same.
TEST_F(GiftAreaTest, InvitationIsForOwnUsersWithoutANobleLevel)
{
    // The card names the anchor by this alias and not by the nickname in the room, but her icon
    // comes from the room's record: level 4 gives bo.
    gatest::setAnchor(9, QStringLiteral("<b>alias</b>"));
    gatest::addUser(9, QStringLiteral("anchor"), 4);
    GiftAreaManger builder;
    const QString html = builder.GetOpenNobleHtml(1001, 9);
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"123\" target=\"_blank\" >去开通</a>")));
    EXPECT_TRUE(html.contains(QStringLiteral(">看介绍</a>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"qrc:/GiftWeb/bo_16\"/></i>")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;alias&lt;/b&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("class=\"nobleBox\"")));
    gatest::setSelf(1001, QStringLiteral("me"), 3);
    // The own user's level counts only when the invitation is for the own user.
    EXPECT_TRUE(builder.GetOpenNobleHtml(1001, 9).isEmpty());
    // Another user's id is invited even when the own user is a noble.
    EXPECT_FALSE(builder.GetOpenNobleHtml(1002, 9).isEmpty());
    // Nobody whispers without an anchor, and the anchor not to herself.
    EXPECT_TRUE(builder.GetOpenNobleHtml(1002, 0).isEmpty());
    EXPECT_TRUE(builder.GetOpenNobleHtml(9, 9).isEmpty());
}

// The invitation's header is one line that ends with the time: a long alias
// is cut to twelve characters, so "悄悄的说" and the time stay in it.
TEST_F(GiftAreaTest, InvitationHeaderCutsALongAliasBeforeTheTime)
{
    // The alias is twelve characters long before it is repeated, so the whole is 144 characters
    // and has to be cut.
    const QString alias = QStringLiteral("<i>很长的别名</i>").repeated(12);
    gatest::setAnchor(9, alias);
    gatest::addUser(9, QStringLiteral("anchor"), 0);
    const QString html = GiftAreaManger().GetOpenNobleHtml(1001, 9);
    // The twelve characters include the ellipsis: 3 for the opening tag, 5 for the words and 3 of
    // the closing tag make 11, and the ellipsis is the twelfth. The cut comes before the escaping,
    // or the entities would use up the room and could be cut in the middle.
    const QString header = QStringLiteral("<span class=\"col34373B pr4\">&lt;i&gt;很长的别名&lt;/i") +
                           QChar(0x2026) + QStringLiteral("</span>对");
    EXPECT_TRUE(html.contains(header)) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("悄悄的说<span class=\"cola8a8a8\">(")));
}

TEST_F(GiftAreaTest, CarArrivalsShowTheCarOnlyWhenItIsConfigured)
{
    setCar(5, QStringLiteral("/cars/five.png"));
    GiftAreaManger builder;
    // The snippet is only the tail of an image tag, from the address to its end. The arrival line
    // writes the head of the tag.
    EXPECT_EQ(builder.GetCarPicHtml(5), QStringLiteral("file:///cars/five.png\"/>"));
    EXPECT_TRUE(builder.GetCarPicHtml(6).isEmpty());
    const QString withCar = builder.GetCarEnterHtml(QStringLiteral("driver"), 2, 5);
    EXPECT_TRUE(withCar.contains(QStringLiteral("<p><img src=\"file:///cars/five.png\"/></p>")));
    EXPECT_TRUE(withCar.contains(QStringLiteral("na_16")));
    EXPECT_TRUE(withCar.contains(QStringLiteral("开着豪华座驾来了")));
    const QString withoutCar = builder.GetCarEnterHtml(QStringLiteral("walker"), 0, 6);
    // For an unknown car the head of the image tag must be left out too. The walker has level 0,
    // so no noble icon can hide a leftover.
    EXPECT_FALSE(withoutCar.contains(QStringLiteral("<img")));
    EXPECT_TRUE(withoutCar.endsWith(QStringLiteral("</span></p></p></div>")));
}

// The text is stored as room nickname, as anchor alias and as noble name, so the look-ups bring it
// into the snippets as well as the arguments do.
TEST_F(GiftAreaTest, EveryUserTextIsEscapedInEverySnippet)
{
    GiftAreaManger builder;
    for (const char* raw : kHostile) {
        const QString name = QString::fromUtf8(raw);
        gatest::addUser(9, name, 1);
        gatest::setAnchor(9, name);
        gatest::setVip(9, name, 7);
        // The inputs are chosen so that each builder really writes the name. A shout needs the
        // noble level 7 set above, and the invitation needs a user other than anchor 9, or both
        // would pass without showing it.
        const QString snippets[] = {
            builder.GetGiftHtml(1, name, 9, name, 1, 1),
            builder.GetGiftHtml(1, name, 9, QString(), 1, 1),
            builder.GetGiftHtml(qint64(9), qint64(9), qint64(1), qint64(1), false),
            builder.GetGiftListHtml(1, name, 9, name, 1, 1, 2, 0),
            builder.GetNobleUpHtml(name, duke_lvl),
            builder.GetNobleUpHtml(qint64(9), duke_lvl),
            builder.GetCarEnterHtml(name, 1, 0),
            builder.GetTalkHtml(9, name),
            builder.GetOpenNobleHtml(1001, 9),
        };
        for (const QString& html : snippets) {
            EXPECT_FALSE(html.contains(name)) << raw << " in " << html.toStdString();
            EXPECT_FALSE(html.contains(QStringLiteral("<script"))) << raw;
            EXPECT_FALSE(html.contains(QStringLiteral("<b>"))) << raw;
        }
    }
}

TEST_F(GiftAreaTest, APageShowsALineWithItsStyleAndGiftPicture)
{
    // A gift picture in the folder where downloaded gift pictures live.
    const QString folder = QDir::current().filePath(QStringLiteral("skin/gift"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString picture = folder + QStringLiteral("/red.png");
    // The picture is 64 by 64, the size at which the line shows it, so it is drawn unscaled and
    // its edges stay pure red.
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(picture));
    GIFT_INFO gift = gatest::makeGift(31, 1, QStringLiteral("1"), QStringLiteral("1"));
    gift.m_strPicGifPath = picture;
    gatest::setCatalogue({gift});

    CGiftWebWidget area;
    area.resize(504, 255);
    area.WriteHtml(GiftAreaManger().GetGiftHtml(0, QStringLiteral("s"), 9,
                                                QStringLiteral("a"), 31, 1));
    // Written lines are held back until the event loop runs; flushing puts them into the page at
    // once.
    area.flushPendingHtml();
    QWebFrame* frame = area.GetGiftWebView()->page()->mainFrame();
    // The widget is never shown, so the page is given its size directly before it is drawn.
    area.GetGiftWebView()->page()->setViewportSize(QSize(504, 255));
    // The style sheet resolved: the name has the sheet's colour.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] {
        // The class name carries the colour in hexadecimal: 34 is 52, 37 is 55 and 3B is 59.
        return frame->documentElement()
                   .findFirst(QStringLiteral("span.col34373B"))
                   .styleProperty(QStringLiteral("color"), QWebElement::ComputedStyle) ==
               QStringLiteral("rgb(52, 55, 59)");
    }));
    // The gift picture resolved: red pixels are drawn.
    auto redPixels = [&] {
        // The page is drawn on white into a picture of its own on each poll, because the gift
        // picture may arrive after the first drawing.
        QImage image(504, 255, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        frame->render(&painter);
        painter.end();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                count += image.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
            }
        }
        return count;
    };
    // 64 * 64 is 4096 pixels, so the whole picture must be there and not only a part of it.
    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return redPixels() >= 64 * 64; }));
}
