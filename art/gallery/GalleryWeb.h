#pragma once

#include <QString>
#include <QUrl>

#include <memory>

namespace testsupport {
class HttpTestServer;
class ScopedSslTrust;
} // namespace testsupport

// The noble and guard page for the gallery's noble window, served with
// sample content from a loopback server on 127.0.0.1 with an ephemeral port
// (the web API's HTTPS host), whose certificate the process trusts while the
// object lives. Every other path answers 404, so the web API requests of the
// windows fail at once. (The lobby's room list comes from the loopback
// service itself: see Gallery.)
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

private:
    std::unique_ptr<testsupport::HttpTestServer> m_server;
    std::unique_ptr<testsupport::ScopedSslTrust> m_trust;
    bool m_serving = false;
};
