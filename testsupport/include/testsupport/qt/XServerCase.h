#pragma once

// For cases that only a real X server can show (a request it refuses): the
// case starts Xvfb and runs itself again in a process of its own on it,
// where an XcbWatch counts what the program's connection receives.

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include "testsupport/qt/QtWait.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace xservercase {

// Whether this process runs on the X server (the rerun) or is to start one.
inline bool onTheXServer()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Counts the X errors the program's connection receives and reports the
// mapping of one window; a client message of our own marks the end of the
// events sent before it. Installed after any other filter, it sees every
// event before them.
class XcbWatch : public QAbstractNativeEventFilter
{
public:
    explicit XcbWatch(xcb_window_t window) : m_window(window)
    {
        QAbstractEventDispatcher::instance()->installNativeEventFilter(this);
    }
    ~XcbWatch() override { QAbstractEventDispatcher::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& type, void* message, long*) override
    {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case 0: {
            const auto* error = static_cast<const xcb_generic_error_t*>(message);
            errors.push_back({error->error_code, error->major_code});
            return false;
        }
        case XCB_MAP_NOTIFY:
            if (reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == m_window) {
                ++maps;
            }
            return false;
        case XCB_UNMAP_NOTIFY:
            if (reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window == m_window) {
                ++unmaps;
            }
            return false;
        case XCB_CLIENT_MESSAGE: {
            const auto* note = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (note->window == m_window && note->format == 32 && note->data.data32[0] == kMarker) {
                marked = true;
                return true; // ours: Qt has nothing to do with it
            }
            return false;
        }
        default:
            return false;
        }
    }

    static constexpr uint32_t kMarker = 0x4b6f7261;

    struct Error
    {
        int code;
        int major;
    };
    std::vector<Error> errors;
    int maps = 0;
    int unmaps = 0;
    bool marked = false;

private:
    xcb_window_t m_window;
};

// Sends a client message of `type` with its first two words to the window,
// with no event mask: the server hands it to the window's creator. Not
// flushed.
inline void sendClientMessage(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type,
                              std::uint32_t first, std::uint32_t second = 0)
{
    xcb_client_message_event_t note;
    std::memset(&note, 0, sizeof note);
    note.response_type = XCB_CLIENT_MESSAGE;
    note.format = 32;
    note.window = window;
    note.type = type;
    note.data.data32[0] = first;
    note.data.data32[1] = second;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&note));
}

// Sends the marker to the window over a connection of its own: with no
// event mask the server hands it to the window's creator, after every event
// and error it has queued for that program.
inline bool sendMarker(xcb_window_t window)
{
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get())) {
        return false;
    }
    sendClientMessage(connection.get(), window, XCB_ATOM_STRING, XcbWatch::kMarker);
    std::free(xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()),
                                        nullptr));
    return true;
}

// Fails the case for every X error the program got until the server has
// handled everything asked before this call (the marker comes after them).
inline void expectNoXErrorsSoFar(const XcbWatch& watch, xcb_window_t window)
{
    ASSERT_TRUE(sendMarker(window));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return watch.marked; }, 20000));
    for (const XcbWatch::Error& error : watch.errors) {
        ADD_FAILURE() << "X error " << error.code << " on request " << error.major;
    }
}

// Starts Xvfb and runs the current case on it; the case's own checks are
// made there, this one checks that the run passed.
inline void runThisCaseUnderXvfb()
{
    const QString xvfb = QStringLiteral("/usr/bin/Xvfb");
    if (!QFileInfo(xvfb).isExecutable()) {
        GTEST_SKIP() << "no Xvfb";
    }
    QProcess server;
    // -displayfd: the server takes a free display and writes its number to
    // standard output once it accepts connections.
    server.start(xvfb,
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp"), QStringLiteral("-noreset")});
    ASSERT_TRUE(server.waitForStarted(10000));
    QByteArray display;
    // It compiles its keyboard map first: slow on a loaded machine.
    while (!display.endsWith('\n') && server.waitForReadyRead(60000)) {
        display += server.readAllStandardOutput();
    }
    ASSERT_TRUE(display.endsWith('\n')) << "Xvfb gave no display";

    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"),
                       QStringLiteral(":") + QString::fromLatin1(display.trimmed()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=%1.%2")
                   .arg(QString::fromLatin1(info->test_suite_name()),
                        QString::fromLatin1(info->name()))});
    const bool finished = run.waitForFinished(120000);
    const QString output = QString::fromLocal8Bit(run.readAll());
    server.terminate();
    server.waitForFinished(10000);
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    // The run must have been the case itself, not an empty selection.
    EXPECT_TRUE(output.contains(QStringLiteral("[       OK ]"))) << output.toStdString();
}

} // namespace xservercase
