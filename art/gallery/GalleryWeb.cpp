/*
 * Builds one HTML page in memory and serves it, with its badge pictures, from a local HTTPS test
 * server. The constructor starts the server, trusts its certificate and then registers a finished
 * response for each path, so the page and the pictures are made once and not per request. The page
 * names its badges by paths on the same host, and the constructor must register pictures under
 * exactly those paths. The addresses given by host and noblePage come from the server, so they are
 * of use only when isServing is true.
 */
#include "GalleryWeb.h"

#include "testsupport/qt/HttpTestServer.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QStringList>

namespace {

using testsupport::HttpResponse;

// One look for every page: the client's palette (rose accent, ink text,
// paper surfaces) and its Chinese font first.
const char kStyle[] = R"(
body { margin: 0; background: #F3F4F7; color: #2A2E39;
       font-family: "WenQuanYi Micro Hei", "Noto Sans CJK SC", sans-serif; font-size: 12px; }
h1 { font-size: 15px; margin: 0 0 10px 0; }
.noble { padding: 12px 16px; }
.ranks { overflow: hidden; }
.rank { float: left; width: 136px; height: 118px; margin: 0 10px 10px 0; background: #FFFFFF;
        border: 1px solid #DDE1E8; border-radius: 6px; text-align: center; }
.rank img { margin-top: 12px; width: 32px; height: 32px; }
.rank b { display: block; font-size: 14px; margin-top: 4px; }
.rank .price { color: #F5A300; margin-top: 4px; }
.rank a { display: inline-block; margin-top: 6px; background: #F0437A; color: #FFFFFF;
          border-radius: 3px; padding: 2px 14px; text-decoration: none; }
.guard { background: #FFFFFF; border: 1px solid #DDE1E8; border-radius: 6px; padding: 10px 14px; }
.guard p { margin: 4px 0; color: #5C6372; }
.guard a { color: #7B61FF; }
)";

// The title is escaped here, but the body goes in as markup: a caller must escape plain text
// before putting it there, as nobleHtml does with the rank titles.
QByteArray page(const QString& title, const QString& body)
{
    return (QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") +
            title.toHtmlEscaped() + QStringLiteral("</title><style>") + QString::fromUtf8(kStyle) +
            QStringLiteral("</style></head><body>") + body + QStringLiteral("</body></html>"))
        .toUtf8();
}

// The body must already be UTF-8, as page returns it, because the header declares that charset.
HttpResponse html(const QByteArray& body)
{
    HttpResponse response = HttpResponse::file(body);
    response.headers.append({QByteArrayLiteral("Content-Type"),
                             QByteArrayLiteral("text/html; charset=utf-8")});
    return response;
}

// The noble and guard page: the seven ranks with their badges and prices,
// and the guard offer.
QByteArray nobleHtml()
{
    struct Rank
    {
        const char* title;
        const char* badge;
        int price;
    };
    // A badge code is used here for the picture's address and again in the constructor's list of
    // pictures to serve. A rank with a new code needs an entry in both.
    const Rank ranks[] = {{"勋爵", "xu", 30},      {"男爵", "na", 100},    {"子爵", "zi", 500},
                          {"伯爵", "bo", 1500},    {"侯爵", "ho", 5000},   {"公爵", "go", 15000},
                          {"国王", "wa", 50000}};
    QString items;
    for (const Rank& rank : ranks) {
        // The first arg call fills %1 and %2 together and the second fills %3: the first rank
        // gives /pic/xu_16.png, its title and a price of 30.
        items += QStringLiteral("<div class=\"rank\"><img src=\"/pic/%1_16.png\"><b>%2</b>"
                                "<div class=\"price\">%3 L币/月</div><a href=\"#\">开通</a></div>")
                     .arg(QString::fromLatin1(rank.badge),
                          QString::fromUtf8(rank.title).toHtmlEscaped())
                     .arg(rank.price);
    }
    return page(QStringLiteral("贵族与守护者"),
                QStringLiteral("<div class=\"noble\"><h1>开通贵族，尊享特权</h1><div class=\"ranks\">") +
                    items +
                    QStringLiteral("</div><div class=\"guard\"><b>守护主播</b>"
                                   "<p>守护期间专属座驾入场，发言带守护标识，主播优先回应。</p>"
                                   "<p>月守护 3000 L币 · 年守护 30000 L币 "
                                   "<a href=\"#\">立即守护</a></p></div></div>"));
}

// A picture of the client's resources as PNG, for the pages' badges.
HttpResponse resourcePicture(const QString& resource)
{
    const QImage image(resource);
    // A resource that is absent or cannot be decoded becomes a 404 for that one badge; the page
    // itself is still served.
    if (image.isNull())
        return HttpResponse::withStatus(404);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    HttpResponse response = HttpResponse::file(bytes);
    response.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("image/png")});
    return response;
}

} // namespace

GalleryWeb::GalleryWeb()
    : m_server(
          std::make_unique<testsupport::HttpTestServer>(testsupport::HttpTestServer::Scheme::Https))
{
    m_serving = m_server->start();
    // Without a listening server there is nothing to trust or register. m_server stays set, so
    // host and noblePage can still be called.
    if (!m_serving)
        return;
    // m_trust is declared after m_server, so it is destroyed first: the trust ends before the
    // server goes.
    m_trust = std::make_unique<testsupport::ScopedSslTrust>(m_server->certificate());
    const HttpResponse noble = html(nobleHtml());
    for (const char* path : {"/Noble/index", "/Noble/detail/", "/Noble/detail"})
        m_server->setResponse(QByteArray(path), noble);
    for (const char* badge : {"xu", "na", "zi", "bo", "ho", "go", "wa"}) {
        const QString name = QString::fromLatin1(badge) + QStringLiteral("_16");
        // For "xu" this serves the resource :/GiftWeb/xu_16 as /pic/xu_16.png, the address that
        // nobleHtml writes.
        m_server->setResponse(QStringLiteral("/pic/%1.png").arg(name).toLatin1(),
                              resourcePicture(QStringLiteral(":/GiftWeb/") + name));
    }
}

// Defined here because the header only forward-declares the types that the unique_ptr members
// delete.
GalleryWeb::~GalleryWeb() = default;

bool GalleryWeb::isServing() const
{
    return m_serving;
}

QString GalleryWeb::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_server->serverPort());
}

QUrl GalleryWeb::noblePage() const
{
    return m_server->url(QStringLiteral("/Noble/index?info=1"));
}
