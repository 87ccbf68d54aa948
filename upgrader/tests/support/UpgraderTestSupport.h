#pragma once

// Shared pieces of the update library's tests: files and digests, the login
// prompt log, a catcher for addresses handed to the desktop, a watcher of
// the progress dialog's steps and a fixture that lays out an installed
// client in a temporary folder.

#include "DataHubRecords.h"
#include "UpdateSettings.h"
#include "WebApiSettings.h"
#include "testsupport/TempDir.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

class LumoUpdateMgr;
class LumoUpdateProgress;

namespace upgradertest {

QString md5Of(const QByteArray& content);
// Writes a file, creating its folders.
void writeFile(const QString& path, const QByteArray& content);
// The whole file; empty when it cannot be read.
QByteArray readAll(const QString& path);

// Every text sent to the login window's prompt line, in order, as the GUI
// thread receives them.
class PromptLog : public QObject
{
public:
    PromptLog();
    QStringList texts;
};

// Receives the addresses given to QDesktopServices::openUrl for one scheme
// while it exists.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    explicit UrlCatcher(const QString& scheme);
    ~UrlCatcher() override;
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url);

private:
    QString m_scheme;
};

// Records the bar values of every progress dialog that is shown: its value
// when it appears, then every change.
class ProgressWatcher : public QObject
{
public:
    ProgressWatcher();
    ~ProgressWatcher() override;
    QList<int> values;
    QPointer<LumoUpdateProgress> dialog;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Replaces the update record that QUpdateManger holds; announce() emits the
// data library's update signal.
void setRecord(const UpdateInfoDef& record);
void announce();

// Waits until the manager's run has ended and its last hand-overs to the GUI
// thread have been carried out.
bool finishRun(LumoUpdateMgr* manager, int timeoutMs = 20000);

// An installed client in a temporary folder: <tmp>/app is the root,
// <tmp>/app/bin the bin folder with "readme.txt" (version 1.0.0.1), <tmp>/dl
// the download folder and <tmp>/helper.sh an update program that writes its
// arguments, one a line, to <tmp>/helper.sh.args.
class UpdateFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString root() const { return m_root; }
    QString bin() const { return m_root + "/bin"; }
    QString temp() const { return m_root + "/temp"; }
    QString downloads() const { return m_downloads; }
    QString helperArgsFile() const { return m_helper + ".args"; }
    void setStaticServer(const QString& address);

    testsupport::TempDir m_dir;
    QString m_root;
    QString m_downloads;
    QString m_helper;
    PromptLog* m_prompts = nullptr;

private:
    WebApiSettings::Values m_webApi;
    std::unique_ptr<PromptLog> m_promptOwner;
};

} // namespace upgradertest
