#pragma once

#include <QString>
#include <QUrl>

#include <memory>

namespace testsupport {
class HttpTestServer;
class ScopedSslTrust;
} // namespace testsupport

// The service's web pages for the gallery's web windows (the lobby's room
// list, the noble and guard page), served with sample content from loopback
// servers on 127.0.0.1 with ephemeral ports: the web API's HTTPS host, whose
// certificate the process trusts while the object lives, and the lobby's
// plain HTTP page host. Every other path answers 404, so the web API
// requests of the windows fail at once as before.
class GalleryWeb
{
public:
    GalleryWeb();
    ~GalleryWeb();
    GalleryWeb(const GalleryWeb&) = delete;
    GalleryWeb& operator=(const GalleryWeb&) = delete;

    // False when the server could not listen.
    bool isServing() const;
    // "127.0.0.1:<port>", for the web API host setting.
    QString host() const;
    // The noble and guard page.
    QUrl noblePage() const;
    // The lobby's room list (plain HTTP, as the lobby loads it).
    QUrl roomListPage() const;

private:
    std::unique_ptr<testsupport::HttpTestServer> m_server;
    std::unique_ptr<testsupport::HttpTestServer> m_plain;
    std::unique_ptr<testsupport::ScopedSslTrust> m_trust;
    bool m_serving = false;
};
