// lumoim-peer: one user of the end-to-end test of the instant-messaging
// windows. It logs in as the terminal host does (same options, same
// session), creates the windows once the login has succeeded, and adds to
// the host's commands:
//   im send <user-id> <text>   opens the conversation, types the text into
//                              its editor and presses its send button
//   im open <user-id>          opens the conversation (as a double click does)
//   im unread <user-id>        prints "im unread peer=ID count=N", the count
//                              the friends window shows for the friend
// and to the host's output:
//   im ready friends=N                    the friend profiles have arrived
//   im acked                              the service took a friend message
//   im friend-state user=ID state=N       a friend's online state changed
//   im shown peer=ID group=0|1 from=ID text="..."   a conversation shows a message
// The windows run on the offscreen platform unless the caller chose one.

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "DataManagersRelease.h"
#include "HostOptions.h"
#include "HostSession.h"
#include "HostSettings.h"
#include "ImSeCodeLink.h"
#include "ImFriendsWindow.h"
#include "ImWindowManager.h"
#include "OutputSink.h"
#include "QChanelDateManger.h"
#include "QGroupManger.h"
#include "QImDataGlobalSingle.h"
#include "QLoginManger.h"
#include "QUpdateManger.h"
#include "QUserManger.h"
#include "RichTextEdit.h"
#include "ShowDataManager.h"
#include "StdinReader.h"
#include "StopSignals.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

QWidget* privateChat(qint64 userId)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("ImPrivateChat_%1").arg(userId)) {
            return widget;
        }
    }
    return nullptr;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    host::OutputSink out(stdout);
    const host::OptionsResult parsed = host::parseHostOptions(
        app.arguments().mid(1), qEnvironmentVariable(host::kPasswordVariable));
    if (!parsed.options) {
        std::fprintf(stderr, "lumoim-peer: %s\n", qPrintable(parsed.error));
        return 2;
    }
    const host::HostOptions& options = *parsed.options;
    const host::WebSetup web = host::applyWebSettings(options);
    if (!web.error.isEmpty() || !web.lookupConfigured) {
        std::fprintf(stderr, "lumoim-peer: no look-up host\n");
        return 2;
    }
    QDir().mkpath(QStringLiteral("log"));
    DataManager::CreateInstance();
    QUserManger::instance();
    QGroupManger::instance();
    QChanelDateManger::instance();

    int exitCode = 0;
    {
        std::unique_ptr<ImWindowManager> windows;
        host::HostSession session(options, web.webConfigured, out);
        host::StdinReader input(STDIN_FILENO);
        host::StopSignals stops;

        QImDataGlobalSingle* hub = QImDataGlobalSingle::instance();
        QObject::connect(hub, &QImDataGlobalSingle::Signal_LoginResponse, &app, [&] {
            if (windows || QUserManger::instance()->ownUserId() == 0) {
                return;
            }
            windows = std::make_unique<ImWindowManager>();
            windows->showFriends();
            QObject::connect(windows.get(), &ImWindowManager::messageShown, &app,
                             [&out](qint64 peer, bool group, qint64 from, const QString& body) {
                                 out.writeLine(QStringLiteral("im shown peer=%1 group=%2 from=%3 text=%4")
                                                   .arg(peer)
                                                   .arg(group ? 1 : 0)
                                                   .arg(from)
                                                   .arg(host::quoted(body)));
                             });
        });
        QObject::connect(hub, &QImDataGlobalSingle::Signal_RecvSendMessageResponse, &app,
                         [&out] { out.writeLine(QStringLiteral("im acked")); });
        QObject::connect(hub, &QImDataGlobalSingle::Signal_FriendStateNotify, &app,
                         [&out](qlonglong user, int state) {
                             out.writeLine(
                                 QStringLiteral("im friend-state user=%1 state=%2").arg(user).arg(state));
                         });
        QObject::connect(hub, &QImDataGlobalSingle::Signal_GetFriendBaseInfoListResponse, &app,
                         [&out] {
                             int friends = 0;
                             for (const CROWD_INFO& branch :
                                  QUserManger::instance()->friendBranches()) {
                                 friends += branch.m_mapFriend.size();
                             }
                             out.writeLine(QStringLiteral("im ready friends=%1").arg(friends));
                         });

        QObject::connect(&input, &host::StdinReader::lineRead, &app, [&](const QString& line) {
            if (line.startsWith(QStringLiteral("im open ")) && windows) {
                windows->openPrivateChat(line.mid(8).toLongLong());
                out.writeLine(QStringLiteral("im opened"));
                return;
            }
            if (line.startsWith(QStringLiteral("im unread ")) && windows) {
                const qint64 peer = line.mid(10).toLongLong();
                int count = -1;
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    if (widget->objectName() != QStringLiteral("ImFriendsWindow")) {
                        continue;
                    }
                    auto* tree = widget->findChild<QTreeWidget*>(QStringLiteral("friendTree"));
                    for (QTreeWidgetItemIterator it(tree); tree && *it; ++it) {
                        if ((*it)->parent() &&
                            (*it)->data(0, ImFriendsWindow::kIdRole).toLongLong() == peer) {
                            count = (*it)->data(0, ImFriendsWindow::kUnreadRole).toInt();
                        }
                    }
                }
                out.writeLine(QStringLiteral("im unread peer=%1 count=%2").arg(peer).arg(count));
                return;
            }
            const QString prefix = QStringLiteral("im send ");
            if (!line.startsWith(prefix)) {
                session.handleLine(line);
                return;
            }
            const QString rest = line.mid(prefix.size());
            const int space = rest.indexOf(QLatin1Char(' '));
            const qint64 peer = rest.left(space).toLongLong();
            if (!windows || space < 0 || peer == 0) {
                out.writeLine(QStringLiteral("im send-refused"));
                return;
            }
            windows->openPrivateChat(peer);
            QWidget* window = privateChat(peer);
            auto* editor = window ? window->findChild<RichTextEdit*>(QStringLiteral("chatEditor"))
                                  : nullptr;
            if (!editor) {
                out.writeLine(QStringLiteral("im send-refused"));
                return;
            }
            // Typed as a paste: key events reach only ASCII characters.
            editor->insertPlainText(rest.mid(space + 1));
            QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("sendButton")),
                              Qt::LeftButton);
            out.writeLine(QStringLiteral("im sent to=%1").arg(peer));
        });
        QObject::connect(&input, &host::StdinReader::endOfInput, &session,
                         &host::HostSession::handleEndOfInput);
        QObject::connect(&stops, &host::StopSignals::stopRequested, &session,
                         &host::HostSession::requestQuit);
        QObject::connect(
            &session, &host::HostSession::finished, &app,
            [&app, &windows](int code) {
                windows.reset(); // the windows go at logout
                app.exit(code);
            },
            Qt::QueuedConnection);
        session.start();
        exitCode = app.exec();
        windows.reset();
        DataManager::release();
        datahub::releaseDataManagers();
    }
    DataIntActGlobalSignal::release();
    QImDataGlobalSingle::release();
    return exitCode;
}
