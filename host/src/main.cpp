// kora-host: creates the data library's owner of the network library on the
// GUI thread, prints what the data library's hubs report, drives a session
// from the look-up to the logout and takes commands on standard input.
//
// Exit status: 0 after a clean logout, 1 when the look-up or the login
// failed or the account was logged in elsewhere, 2 for a bad command line.

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "DataManagersRelease.h"
#include "GlobalSignal.h"
#include "HostOptions.h"
#include "HostSession.h"
#include "HostSettings.h"
#include "OutputSink.h"
#include "QChanelDateManger.h"
#include "QGroupManger.h"
#include "QImDataGlobalSingle.h"
#include "QLoginManger.h"
#include "QUpdateManger.h"
#include "QUserManger.h"
#include "ShowDataManager.h"
#include "SignalTap.h"
#include "StdinReader.h"
#include "StopSignals.h"
#include "WebWarningPrompt.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// The look-up's warnings and the group registration's failures become lines
// of output: there is no screen to show them on.
class PrintedWarning final : public WebWarningPrompt
{
public:
    explicit PrintedWarning(host::OutputSink& out) : m_out(out) {}
    void showWarning(const QString& title, const QString& text) override
    {
        m_out.writeLine(QStringLiteral("host warning title=%1 text=%2")
                            .arg(host::quoted(title))
                            .arg(host::quoted(text)));
    }

private:
    host::OutputSink& m_out;
};

class PrintedGroupPrompt final : public QGroupMangerPrompt
{
public:
    explicit PrintedGroupPrompt(host::OutputSink& out) : m_out(out) {}
    void showCritical(const QString& title, const QString& text) override
    {
        m_out.writeLine(QStringLiteral("host warning title=%1 text=%2")
                            .arg(host::quoted(title))
                            .arg(host::quoted(text)));
    }

private:
    host::OutputSink& m_out;
};

// The data library's managers, network object first: no callback arrives
// once it is released; then the room worker, the login worker and the web
// request threads end. Nothing emits a hub signal afterwards.
void releaseManagers()
{
    DataManager::release();
    datahub::releaseDataManagers();
}

// The hubs go last, after every receiver connected to them.
void releaseHubs()
{
    DataIntActGlobalSignal::release();
    QImDataGlobalSingle::release();
}

} // namespace

int main(int argc, char* argv[])
{
    // No screen yet: the offscreen platform, unless the caller chose one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kora-host"));

    host::OutputSink out(stdout);
    const host::OptionsResult parsed = host::parseHostOptions(
        app.arguments().mid(1), qEnvironmentVariable(host::kPasswordVariable));
    if (!parsed.options) {
        std::fprintf(stderr, "kora-host: %s\n%s", qPrintable(parsed.error),
                     qPrintable(host::usageText()));
        return 2;
    }
    if (parsed.options->help) {
        std::fputs(qPrintable(host::usageText()), stdout);
        return 0;
    }
    const host::HostOptions& options = *parsed.options;
    const host::WebSetup web = host::applyWebSettings(options);
    if (!web.error.isEmpty() || !web.lookupConfigured) {
        std::fprintf(stderr, "kora-host: %s\n",
                     web.error.isEmpty() ? "no look-up host: give --lb or a settings file"
                                         : qPrintable(web.error));
        return 2;
    }

    // The libraries log under "./log"; the network library's log needs the
    // folder to exist.
    QDir().mkpath(QStringLiteral("log"));

    // The owner of the network library and the singletons its callbacks
    // reach, on this (the GUI) thread; then the managers the host uses.
    DataManager::CreateInstance();
    QUserManger::instance();
    QGroupManger::instance()->setPrompt(std::make_unique<PrintedGroupPrompt>(out));
    QChanelDateManger::instance()->setWarningPrompt(std::make_unique<PrintedWarning>(out));

    int exitCode = 0;
    {
        // Every hub signal is printed from here on.
        host::SignalTap roomTap(DataIntActGlobalSignal::instance(), QStringLiteral("room"), out);
        host::SignalTap imTap(QImDataGlobalSingle::instance(), QStringLiteral("im"), out);
        host::SignalTap globalTap(GlobalSignal::instance(), QStringLiteral("global"), out);

        host::HostSession session(options, web.webConfigured, out);
        host::StdinReader input(STDIN_FILENO);
        host::StopSignals stops;
        QObject::connect(&input, &host::StdinReader::lineRead, &session,
                         &host::HostSession::handleLine);
        QObject::connect(&input, &host::StdinReader::lineTooLong, &session,
                         &host::HostSession::handleLineTooLong);
        QObject::connect(&input, &host::StdinReader::endOfInput, &session,
                         &host::HostSession::handleEndOfInput);
        QObject::connect(&stops, &host::StopSignals::stopRequested, &session,
                         &host::HostSession::requestQuit);
        QObject::connect(
            &session, &host::HostSession::finished, &app, [&app](int code) { app.exit(code); },
            Qt::QueuedConnection);

        out.writeLine(QStringLiteral("host start user=%1 room=%2 lb=%3")
                          .arg(host::quoted(options.user))
                          .arg(options.room)
                          .arg(web.lookupAddress));
        session.start();
        exitCode = app.exec();

        // Nothing reaches the session or the printers once this returns.
        releaseManagers();
    }
    releaseHubs();
    return exitCode;
}
