#pragma once

// A lobby window over the data library's real singletons, with the network
// library replaced by the recording fake and every web host pointed at a
// loopback HTTPS test server, whose certificate the process trusts while the
// fixture lives (the lobby fetches its pages over HTTPS only).

#include "Hall.h"
#include "HallForm.h"
#include "QUserManger.h"
#include "RoomTestSupport.h"
#include "WebApiSettings.h"
#include "testsupport/qt/HttpTestServer.h"
#include "testsupport/qt/QtWait.h"

#include <QDesktopServices>
#include <QStackedWidget>
#include <QUrl>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <memory>

class LobbyFixture : public roomtest::RoomFixture
{
protected:
    LobbyFixture() : m_trust(m_server.certificate())
    {
        EXPECT_TRUE(m_server.start());
        WebApiSettings::Values values = WebApiSettings::current();
        m_host = QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort());
        values.webApiHost = m_host;
        values.imageHost = m_host;
        values.imageScheme = WebApiSettings::Scheme::Https;
        values.schemes.fill(WebApiSettings::Scheme::Https);
        WebApiSettings::apply(values);

        USER_INFO profile;
        profile.m_nUserID = kOwnUserId;
        profile.m_nLumonum = 77001;
        profile.m_strNickName = QStringLiteral("self");
        profile.m_strSign = QStringLiteral("my sign");
        QUserManger::instance()->setSignedInProfile(profile);
        manager().setCurrentChannelId(0);

        // The start page is there, and the lobby has shown it before a test
        // loads another page: a load that replaced one still under way would
        // depend on how far the first had come.
        testsupport::HttpResponse start =
            testsupport::HttpResponse::file("<html><body></body></html>");
        start.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/html")});
        m_server.setResponse(QByteArrayLiteral("/index/roomlist"), start);
        m_hall = std::make_unique<Hall>();
        auto* view = m_hall->findChild<QWebView*>(QStringLiteral("m_hallWebView"));
        EXPECT_TRUE(testsupport::qtWaitUntil(
            [view] {
                return view->page()->mainFrame()->url().path() == QLatin1String("/index/roomlist");
            },
            10000));
        journal().clearCalls();
        hub().clear();
    }
    ~LobbyFixture() override
    {
        m_hall.reset();
        WebApiSettings::resetToDefaults();
    }

    Hall& hall() { return *m_hall; }
    template <typename T = QWidget> T* child(const char* name) const
    {
        return m_hall->findChild<T*>(QLatin1String(name));
    }
    int stackIndex() const { return child<QStackedWidget>("m_mainStackedWidget")->currentIndex(); }
    bool toolBarShown() const { return !child("m_showToolbarwidget1")->isHidden(); }

    std::vector<quint64> blackListChannels() const;
    // Enters room `id` as the data layer would announce it.
    void enterRoom(quint64 id);
    // The targets (path and query) the loopback server was asked for on a path.
    bool waitForRequest(const QByteArray& path, int count = 1)
    {
        return testsupport::qtWaitUntil([&] { return m_server.requests(path).size() >= count; },
                                        10000);
    }
    QUrl pageUrl(const QByteArray& path, int index = 0) const
    {
        return QUrl(QStringLiteral("https://%1").arg(m_host) +
                    QString::fromUtf8(m_server.requests(path).at(index).target));
    }

    testsupport::HttpTestServer m_server{testsupport::HttpTestServer::Scheme::Https};
    testsupport::ScopedSslTrust m_trust;
    QString m_host;
    std::unique_ptr<Hall> m_hall;
};

inline std::vector<quint64> LobbyFixture::blackListChannels() const
{
    std::vector<quint64> channels;
    for (const CoreFakeCall& call : callsOf("GetChannelBlackList"))
        channels.push_back(roomtest::recordOf<GetChannelBlackListRequest_s>(call).channel_id);
    return channels;
}

inline void LobbyFixture::enterRoom(quint64 id)
{
    manager().setCurrentChannelId(id);
    emit DataIntActGlobalSignal::instance()->UpDataUI_EnterChannel_signle();
}
