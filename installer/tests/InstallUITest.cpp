#include "InstallUI.h"

#include "InstallFolder.h"
#include "InstallManifest.h"
#include "InstallThread.h"
#include "Shortcut.h"
#include "TreeState.h"
#include "UIControl.h"
#include "Uninstall.h"
#include "ZipBuilder.h"
#include "testsupport/TempDir.h"
#include "testsupport/qt/QtWait.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

using namespace DuiLib;
namespace fs = std::filesystem;

namespace {

QString q(const fs::path& p)
{
    return QString::fromStdString(p.string());
}

// The installer window with its folder browser and client start replaced,
// recording what the window shows at each message from the worker.
class TestInstallUI : public CInstallUI
{
public:
    struct Step
    {
        UINT message;
        int progress;
        QString state;
    };
    QString browseAnswer;
    QString browseCurrent;
    int browseCalls = 0;
    QStringList messages;
    std::vector<std::pair<QString, QString>> started;
    bool reallyStart = false;
    std::vector<Step> steps;
    int finalMessages = 0;
    // The question about a folder that holds the user's files: asked with
    // the real dialog, or recorded here to be answered by the test.
    bool reallyAsk = false;
    QStringList questions;
    std::function<void()> agree;
    // The question on closing while unpacking, answered by the test.
    int stopQuestions = 0;
    std::function<void(bool)> answerStop;

    template <typename T = CControlUI> T* control(const char* name)
    {
        return dynamic_cast<T*>(GetPaintManager().FindControl(name));
    }
    bool onPage(int page)
    {
        return control("page1")->IsVisible() == (page == 1) &&
               control("page2")->IsVisible() == (page == 2) &&
               control("page3")->IsVisible() == (page == 3);
    }
    void click(const char* name)
    {
        QWidget* widget = control(name)->GetWidget();
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(4, widget->height() / 2));
    }

protected:
    QString BrowseForFolder(const QString& current) override
    {
        ++browseCalls;
        browseCurrent = current;
        return browseAnswer;
    }
    void ShowMessage(const QString& text) override
    {
        messages << text;
        CInstallUI::ShowMessage(text);
    }
    void AskToInstallInto(const QString& folder, std::function<void()> proceed) override
    {
        questions << folder;
        if (reallyAsk) {
            CInstallUI::AskToInstallInto(folder, std::move(proceed));
        } else {
            agree = std::move(proceed);
        }
    }
    void AskToStopInstalling(std::function<void(bool)> answer) override
    {
        ++stopQuestions;
        answerStop = std::move(answer);
    }
    bool StartClient(const QString& program, const QString& workDir) override
    {
        started.emplace_back(program, workDir);
        return reallyStart ? CInstallUI::StartClient(program, workDir) : true;
    }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override
    {
        const LRESULT result = CInstallUI::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
        steps.push_back({uMsg, control<CProgressUI>("installProgress")->GetValue(),
                         control<CLabelUI>("installStateInfo")->GetText()});
        return result;
    }
    void OnFinalMessage(HWND hWnd) override
    {
        ++finalMessages;
        CInstallUI::OnFinalMessage(hWnd);
    }
};

class InstallUITest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        CPaintManagerUI::SetResourcePath("Default/");
        CPaintManagerUI::SetLayoutPath("Layout/");
    }

    void SetUp() override
    {
        // Shortcuts and settings go below the test's own folder.
        qputenv("HOME", m_dir.str().c_str());
        qputenv("XDG_CONFIG_HOME", (m_dir.str() + "/config").c_str());
        qputenv("XDG_DATA_HOME", (m_dir.str() + "/share").c_str());
        // The user's desktop, as a desktop session has it.
        fs::create_directories(desktop());
        QSettings(settingsFile(), QSettings::IniFormat)
            .setValue("Software/Microsoft/Windows/CurrentVersion/ProgramFilesDir", "/opt");
    }

    void TearDown() override
    {
        if (m_window && m_window->finalMessages > 0) {
            EXPECT_EQ(0, CPaintManagerUI::MessageLoop()); // the quit the window posted
        }
    }

    QString settingsFile() const { return q(m_dir.path() / "registry.ini"); }
    fs::path desktop() const { return m_dir.path() / "Desktop"; }
    fs::path installDir() const { return m_dir.path() / "programs" / "Lumo"; }

    void createWindow(const QByteArray& payload = {})
    {
        const fs::path payloadFile = m_dir.path() / "payload.zip";
        QFile file(q(payloadFile));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(payload);
        file.close();
        m_window = std::make_unique<TestInstallUI>();
        m_window->SetSettingsFile(settingsFile());
        m_window->SetPayloadPath(q(payloadFile));
        ASSERT_NE(nullptr, m_window->Create(nullptr, "LumoSetup"));
        m_window->ShowWindow();
    }

    // Installs `payload` into installDir() and waits for the end page.
    void installThrough(const QByteArray& payload)
    {
        createWindow(payload);
        m_window->control<CRichEditUI>("InstallPathEdit")->SetText(q(installDir()));
        m_window->click("installBtn");
        ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_window->onPage(3); }));
    }

    // Runs a copy of the probe program at `program` until the test ends.
    QProcess* runProgram(const fs::path& program, const QStringList& arguments = {"--wait"})
    {
        fs::create_directories(program.parent_path());
        if (!QFile::copy(QCoreApplication::applicationDirPath() + "/InstallProbeClient",
                         q(program))) {
            return nullptr;
        }
        QFile::setPermissions(q(program), QFile::ReadOwner | QFile::ExeOwner);
        m_programs.push_back(std::make_unique<QProcess>());
        QProcess* process = m_programs.back().get();
        process->start(q(program), arguments);
        // Its signal handling is set up once it says so.
        return process->waitForStarted() && process->waitForReadyRead() ? process : nullptr;
    }

    static QByteArray probeClient()
    {
        QFile file(QCoreApplication::applicationDirPath() + "/InstallProbeClient");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    testsupport::TempDir m_dir;
    std::unique_ptr<TestInstallUI> m_window;
    std::vector<std::unique_ptr<QProcess>> m_programs; // killed before the folder goes

public:
    ~InstallUITest() override
    {
        for (auto& program : m_programs) {
            program->kill();
            program->waitForFinished();
        }
    }
};

// The folder is read in full height: the field leaves the text at least one
// line of its font between its frame and its margins, the way the line edit
// lays its text out, so that no letter (descenders and Chinese included) is
// cut at the bottom.
TEST_F(InstallUITest, TheFolderFieldFitsItsTextInHeight)
{
    createWindow();
    QLineEdit* field = m_window->control<CRichEditUI>("InstallPathEdit")->edit();
    ASSERT_NE(nullptr, field);
    field->setText(QStringLiteral("/home/judy/应用程序/Lumo gjpqy"));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return field->isVisible(); }));

    QStyleOptionFrame panel;
    panel.initFrom(field);
    panel.lineWidth = field->hasFrame()
                          ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, field)
                          : 0;
    QRect text = field->style()->subElementRect(QStyle::SE_LineEditContents, &panel, field);
    text = text.marginsRemoved(field->textMargins());
    const QFontMetrics metrics(field->font());
    EXPECT_GE(text.height(), metrics.height())
        << "field " << field->height() << " px, text area " << text.height() << " px";
    EXPECT_GE(text.width(), metrics.horizontalAdvance(QStringLiteral("/home/judy/")));
}

TEST_F(InstallUITest, StartsOnTheFolderPageWithTheDefaultFolder)
{
    createWindow();
    EXPECT_TRUE(m_window->onPage(1));
    EXPECT_EQ("/opt/Lumo", m_window->control<CRichEditUI>("InstallPathEdit")->GetText());
    EXPECT_TRUE(m_window->control<CCheckBoxUI>("runClientBtn")->GetCheck());
    EXPECT_FALSE(m_window->control<CGifAnimUI>("waitImage")->IsPlaying());
    EXPECT_EQ(0, m_window->control<CProgressUI>("installProgress")->GetValue());
    EXPECT_EQ(100, m_window->control<CProgressUI>("installProgress")->GetMaxValue());
    EXPECT_EQ(QString::fromUtf8("请稍后..准备中.."),
              m_window->control<CLabelUI>("installStateInfo")->GetText());
    EXPECT_EQ(QSize(478, 358), m_window->GetHWND()->size());
    EXPECT_EQ("setup", m_window->GetHWND()->objectName());
    EXPECT_EQ("LumoSetup", m_window->GetHWND()->windowTitle());
}

TEST_F(InstallUITest, WithoutTheSettingTheFolderStartsInTheUsersDataFolder)
{
    QFile::remove(settingsFile());
    createWindow();
    EXPECT_EQ(q(m_dir.path() / "share" / "Lumo"),
              m_window->control<CRichEditUI>("InstallPathEdit")->GetText());
}

TEST_F(InstallUITest, AnEmptyFolderSaysSoAndLeavesTheRunningClientAlone)
{
    // A running copy of the client in the default folder.
    const fs::path program = m_dir.path() / "opt/Lumo/bin/Lumo";
    fs::create_directories(program.parent_path());
    ASSERT_TRUE(
        QFile::copy(QCoreApplication::applicationDirPath() + "/InstallProbeClient", q(program)));
    QFile::setPermissions(q(program), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess client;
    client.start(q(program), {"--wait"});
    ASSERT_TRUE(client.waitForStarted());

    createWindow();
    for (const char* folder : {"", "   "}) {
        m_window->control<CRichEditUI>("InstallPathEdit")->SetText(folder);
        m_window->click("installBtn");
        EXPECT_TRUE(m_window->onPage(1));
        EXPECT_FALSE(m_window->control<CGifAnimUI>("waitImage")->IsPlaying());
    }
    EXPECT_EQ((QStringList{CInstallUI::NoFolderText(), CInstallUI::NoFolderText()}),
              m_window->messages);
    EXPECT_EQ(QProcess::Running, client.state());
    client.kill();
    client.waitForFinished();
}

TEST_F(InstallUITest, ARelativeFolderIsRefused)
{
    createWindow();
    m_window->control<CRichEditUI>("InstallPathEdit")->SetText("games/Lumo");
    m_window->click("installBtn");
    EXPECT_TRUE(m_window->onPage(1));
    EXPECT_EQ(QStringList{CInstallUI::NotAbsoluteText()}, m_window->messages);
    auto* box = m_window->GetHWND()->findChild<QMessageBox*>();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(QString::fromUtf8("提示"), box->windowTitle());
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(fs::exists(m_dir.path() / "games"));
}

TEST_F(InstallUITest, TheChosenFolderGetsTheProductFolder)
{
    createWindow();
    const std::pair<const char*, const char*> cases[] = {
        {"/", "/Lumo"},
        {"/home/user/Games", "/home/user/Games/Lumo"},
        {"/data/LUMO", "/data/LUMO"},
        {"", "/data/LUMO"}, // cancelled: the field keeps its text
    };
    QString before = "/opt/Lumo";
    for (const auto& [answer, field] : cases) {
        m_window->browseAnswer = answer;
        m_window->click("selectPath");
        EXPECT_EQ(before, m_window->browseCurrent);
        EXPECT_EQ(QString(field), m_window->control<CRichEditUI>("InstallPathEdit")->GetText())
            << answer;
        before = field;
    }
    EXPECT_EQ(4, m_window->browseCalls);
    EXPECT_TRUE(m_window->onPage(1));
}

TEST_F(InstallUITest, InstallsShowsProgressMakesShortcutsAndStartsTheClient)
{
    const QByteArray client = probeClient();
    ASSERT_FALSE(client.isEmpty());
    createWindow(testsupport::ZipBuilder()
                     .file("bin/Lumo", client, 0755)
                     .file("Remover", "#!/bin/sh\n", 0755)
                     .file("data/readme.txt", "text")
                     .build());
    m_window->control<CRichEditUI>("InstallPathEdit")->SetText(q(installDir()));
    m_window->click("installBtn");
    EXPECT_TRUE(m_window->onPage(2));
    EXPECT_TRUE(m_window->control<CGifAnimUI>("waitImage")->IsPlaying());
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_window->onPage(3); }));

    // Three entries, the client first with most of the bytes: the bar
    // follows the entries' indexes (33, 66, 100); the name shown is the
    // latest written (the worker may be ahead of the message).
    ASSERT_EQ(4u, m_window->steps.size());
    const int values[] = {33, 66, 100};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(WM_UNZIP_PROGRESS, m_window->steps[i].message);
        EXPECT_EQ(values[i], m_window->steps[i].progress) << i;
        EXPECT_TRUE(m_window->steps[i].state.startsWith(QString::fromUtf8("正在释放..")));
    }
    EXPECT_EQ(WM_UNZIP_FINISHED, m_window->steps[3].message);
    EXPECT_EQ(QString::fromUtf8("正在释放..data/readme.txt"), m_window->steps[2].state);
    EXPECT_FALSE(m_window->control<CGifAnimUI>("waitImage")->IsPlaying());
    EXPECT_EQ(client.toStdString(), testsupport::readFile(installDir() / "bin/Lumo"));
    // What was written is listed for the uninstaller.
    // The folders it made, the run-time folders it made, the folders it
    // made for the menu's launchers (not the desktop, which was there) and
    // the one it made above the installation folder.
    const std::string share = (m_dir.path() / "share").string();
    EXPECT_EQ("# Lumo installation manifest 1\n"
              "file bin/Lumo\nfile Remover\nfile data/readme.txt\n"
              "dir bin\ndir data\n"
              "data bin/log\ndata bin/skin\ndata temp\ndata backup\n"
              "menu " +
                  share + "\nmenu " + share + "/applications\nmenu " + share +
                  "/applications/Lumo\n"
                  // The folder made on the way to the installation folder.
                  "above " +
                  (m_dir.path() / "programs").string() + "\n",
              testsupport::readFile(installDir() / "install.manifest"));

    // Launchers on the desktop and in the menu's "Lumo" folder.
    const QString dir = q(installDir());
    const struct
    {
        fs::path file;
        QString exec;
        QString path;
        QString name;
        QString comment;
    } shortcuts[] = {
        {m_dir.path() / "Desktop/Lumo直播.desktop", dir + "/bin/Lumo", dir + "/bin", "Lumo直播",
         "Lumo直播"},
        {m_dir.path() / "share/applications/Lumo/Lumo直播.desktop", dir + "/bin/Lumo", dir + "/bin",
         "Lumo直播", "Lumo直播"},
        {m_dir.path() / "share/applications/Lumo/卸载.desktop", dir + "/Remover", dir, "卸载",
         "卸载Lumo直播"},
    };
    for (const auto& shortcut : shortcuts) {
        const QString text = QString::fromStdString(testsupport::readFile(shortcut.file));
        EXPECT_TRUE(text.contains("\nExec=\"" + shortcut.exec + "\"\n")) << text.toStdString();
        EXPECT_TRUE(text.contains("\nPath=" + shortcut.path + "\n")) << text.toStdString();
        EXPECT_TRUE(text.contains("\nName=" + shortcut.name + "\n")) << text.toStdString();
        EXPECT_TRUE(text.contains("\nComment=" + shortcut.comment + "\n")) << text.toStdString();
        // The product's picture, which the package installs beside the programs.
        EXPECT_TRUE(text.contains("\nIcon=" + dir + "/Lumo.png\n")) << text.toStdString();
    }

    // The finish button starts the installed client in its folder.
    const fs::path record = m_dir.path() / "probe.txt";
    qputenv("KORA_PROBE_OUT", record.c_str());
    m_window->reallyStart = true;
    m_window->click("installFinishedBtn");
    qunsetenv("KORA_PROBE_OUT");
    ASSERT_EQ(1u, m_window->started.size());
    EXPECT_EQ(IDOK, m_window->GetCloseResult());
    EXPECT_EQ(0, m_window->ExitCode());
    ASSERT_TRUE(
        testsupport::qtWaitUntil([&] { return fs::exists(record) && fs::file_size(record) > 0; }));
    const fs::path real = fs::canonical(installDir());
    EXPECT_EQ((real / "bin/Lumo").string() + "|" + (real / "bin").string() + "\n",
              testsupport::readFile(record));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_window->finalMessages == 1; }));
}

TEST_F(InstallUITest, WithRunUntickedFinishingStartsNothing)
{
    installThrough(testsupport::ZipBuilder().file("bin/Lumo", "x", 0755).build());
    m_window->click("runClientBtn");
    EXPECT_FALSE(m_window->control<CCheckBoxUI>("runClientBtn")->GetCheck());
    m_window->click("installFinishedBtn");
    EXPECT_TRUE(m_window->started.empty());
    EXPECT_TRUE(m_window->IsClosed());
    EXPECT_EQ(IDOK, m_window->GetCloseResult());
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_window->finalMessages == 1; }));
}

TEST_F(InstallUITest, AFailedInstallSaysSoAndNeverReachesTheEnd)
{
    createWindow(testsupport::ZipBuilder().file("bin/Lumo", "x").file("../evil", "x").build());
    m_window->control<CRichEditUI>("InstallPathEdit")->SetText(q(installDir()));
    m_window->click("installBtn");
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return !m_window->messages.isEmpty(); }));
    const QString text =
        CInstallThread::UnpackFailedText(q(m_dir.path() / "programs/evil"), ZipCode::Outside, 0);
    EXPECT_EQ(QStringList{text}, m_window->messages);
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("安装包中的 "))) << text.toStdString();
    // Back on the folder page, as it was before the click.
    EXPECT_TRUE(m_window->onPage(1));
    EXPECT_EQ(0, m_window->control<CProgressUI>("installProgress")->GetValue());
    EXPECT_FALSE(m_window->control<CGifAnimUI>("waitImage")->IsPlaying());
    ASSERT_EQ(1u, m_window->steps.size());
    EXPECT_EQ(WM_UNZIP_FAILED, m_window->steps[0].message);
    EXPECT_FALSE(fs::exists(installDir()));
    EXPECT_FALSE(fs::exists(m_dir.path() / "programs/evil"));
    EXPECT_TRUE(fs::is_empty(desktop()));
    EXPECT_FALSE(fs::exists(m_dir.path() / "share/applications/Lumo"));
    EXPECT_EQ(2, m_window->ExitCode());
}

// A pass that stops midway (a damaged entry here; a full disk does the
// same) leaves what it wrote, listed for the uninstaller: the message says
// where it is and how to be rid of it, by the uninstaller when it was
// written (it comes third in the package), else by the list.
TEST_F(InstallUITest, AFailedInstallSaysWhatItLeft)
{
    QByteArray archive = testsupport::ZipBuilder()
                             .file("Lumo.png", "written first")
                             .file("LumoUpdate", QByteArray(4000, 'b'), 0755)
                             .file("Remover", "remover", 0755)
                             .build();
    const int at = testsupport::entryDataOffset(archive, "LumoUpdate");
    archive[at] = '\xff';
    archive[at + 1] = '\xff';
    createWindow(archive);
    m_window->control<CRichEditUI>("InstallPathEdit")->SetText(q(installDir()));
    m_window->click("installBtn");
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return !m_window->messages.isEmpty(); }));
    const QString error =
        CInstallThread::UnpackFailedText(q(installDir() / "LumoUpdate"), ZipCode::Flate, 0);
    EXPECT_TRUE(error.startsWith(QString::fromUtf8("安装包已损坏，无法释放 ")))
        << error.toStdString();
    const QString left = CInstallUI::LeftBehindText(q(installDir()), false);
    EXPECT_EQ(QStringList{error + "\n" + left}, m_window->messages);
    EXPECT_TRUE(m_window->onPage(1));
    EXPECT_TRUE(left.contains(q(installDir()))) << left.toStdString();
    EXPECT_TRUE(left.contains("install.manifest")) << left.toStdString();
    EXPECT_TRUE(CInstallUI::LeftBehindText(q(installDir()), true).contains("Remover"));
    InstallManifest listed;
    ASSERT_TRUE(listed.Load(q(installDir())));
    EXPECT_EQ(QStringList{"Lumo.png"}, listed.Files());
    EXPECT_EQ(2, m_window->ExitCode());
}

// Every file below `folder` with its content, and every folder, by path.
std::map<std::string, std::string> listing(const fs::path& folder)
{
    std::map<std::string, std::string> items;
    if (!fs::exists(folder)) {
        return items;
    }
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        const std::string path = fs::relative(item.path(), folder).string();
        items[path] = item.is_regular_file() ? testsupport::readFile(item.path()) : "<dir>";
    }
    return items;
}

testsupport::ZipBuilder manyFiles()
{
    testsupport::ZipBuilder payload;
    payload.file("bin/Lumo", "client", 0755).file("Remover", "remover", 0755);
    for (int i = 0; i < 300; ++i) {
        payload.file(QString("data/file%1.txt").arg(i), QByteArray(1000, 'x'));
    }
    return payload;
}

// Closing the window while unpacking asks first; stopping takes back
// everything the pass wrote (the folders made on the way to the folder
// too) and ends as not installed, leaving what the user had as it was.
TEST_F(InstallUITest, ClosingWhileUnpackingAsksAndStoppingRemovesWhatWasWritten)
{
    const struct
    {
        const char* label;
        bool usersFile; // the folder holds a file of the user's (else it is made)
        bool bySystem;  // closed by the window manager, else by the close button
    } cases[] = {
        {"freshByButton", false, false},
        {"occupiedBySystem", true, true},
    };
    for (const auto& c : cases) {
        fs::remove_all(m_dir.path() / "programs");
        if (c.usersFile) {
            fs::create_directories(installDir());
            std::ofstream(installDir() / "notes.txt") << "mine";
        }
        const auto before = listing(m_dir.path() / "programs");
        createWindow(manyFiles().build());
        m_window->control<CRichEditUI>("InstallPathEdit")->SetText(q(installDir()));
        m_window->click("installBtn");
        if (c.usersFile) {
            m_window->agree();
        }
        ASSERT_TRUE(m_window->onPage(2)) << c.label;
        if (c.bySystem) {
            EXPECT_FALSE(m_window->GetHWND()->close()) << c.label;
        } else {
            m_window->click("sysBtn_close");
        }
        ASSERT_EQ(1, m_window->stopQuestions) << c.label;
        EXPECT_FALSE(m_window->IsClosed()) << c.label;
        EXPECT_TRUE(m_window->GetHWND()->isVisible()) << c.label;
        // Asked again while the question is open: one question only.
        m_window->click("sysBtn_close");
        EXPECT_EQ(1, m_window->stopQuestions) << c.label;

        m_window->answerStop(true);
        ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_window->IsClosed(); })) << c.label;
        EXPECT_EQ(IDCLOSE, m_window->GetCloseResult());
        EXPECT_EQ(1, m_window->ExitCode()) << c.label;
        EXPECT_EQ(before, listing(m_dir.path() / "programs")) << c.label;
        EXPECT_EQ(c.usersFile, fs::exists(m_dir.path() / "programs")) << c.label;
        EXPECT_TRUE(fs::is_empty(desktop())) << c.label;
        EXPECT_FALSE(fs::exists(m_dir.path() / "share")) << c.label;
        ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_window->finalMessages == 1; }));
        EXPECT_EQ(0, CPaintManagerUI::MessageLoop());
        m_window.reset();
    }
}

// Going on after the question finishes the installation with its
// launchers; the window then closes as after any installation.
TEST_F(InstallUITest, ClosingWhileUnpackingAndGoingOnFinishesTheInstallation)
{
    createWindow(manyFiles().build());
    m_window->control<CRichEditUI>("InstallPathEdit")->SetText(q(installDir()));
    m_window->click("installBtn");
    EXPECT_FALSE(m_window->GetHWND()->close());
    ASSERT_EQ(1, m_window->stopQuestions);
    m_window->answerStop(false);
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_window->onPage(3); }));
    EXPECT_FALSE(m_window->IsClosed());
    EXPECT_EQ(0, m_window->ExitCode());
    EXPECT_TRUE(fs::exists(installDir() / "data/file299.txt"));
    EXPECT_TRUE(fs::exists(installDir() / "install.manifest"));
    EXPECT_TRUE(fs::exists(desktop() / "Lumo直播.desktop"));
    EXPECT_TRUE(fs::exists(m_dir.path() / "share/applications/Lumo/卸载.desktop"));
    // Closed on the end page: installed.
    m_window->click("sysBtn_close");
    EXPECT_TRUE(m_window->IsClosed());
    EXPECT_EQ(0, m_window->ExitCode());
    EXPECT_EQ(1, m_window->stopQuestions);
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_window->finalMessages == 1; }));
}

// A bad package is found out before anything happens: the running client
// of an earlier installation keeps running, the earlier installation stays
// as it was, and the message says only what went wrong.
TEST_F(InstallUITest, ABadPackageEndsNothingAndSaysOnlyWhatWentWrong)
{
    const QByteArray good = testsupport::ZipBuilder().file("bin/Lumo", "new", 0755).build();
    const struct
    {
        const char* label;
        QByteArray payload;
        QByteArray digest; // empty: not checked
        QString text;
        bool missing = false; // the package file is not there at all
    } cases[] = {
        {"digest", good, QByteArray(64, '0'), CInstallThread::PayloadRejectedText()},
        {"notAnArchive", "not a zip archive", {}, CInstallThread::OpenFailedText()},
        {"hostile",
         testsupport::ZipBuilder().file("bin/Lumo", "x").file("../evil", "x").build(),
         {},
         CInstallThread::UnpackFailedText(q(m_dir.path() / "programs/evil"), ZipCode::Outside, 0)},
        {"missing", good, QByteArray(64, '0'),
         CInstallThread::PayloadMissingText(q(m_dir.path() / "payload.zip")), true},
    };
    QProcess* client = runProgram(installDir() / "bin/Lumo");
    ASSERT_TRUE(client);
    InstallManifest earlier;
    earlier.AddFile("bin/Lumo");
    ASSERT_TRUE(earlier.Save(q(installDir())));
    const auto before = listing(installDir());
    for (const auto& c : cases) {
        createWindow(c.payload);
        if (!c.digest.isEmpty()) {
            m_window->SetPayloadDigest(c.digest);
        }
        if (c.missing) {
            ASSERT_TRUE(fs::remove(m_dir.path() / "payload.zip"));
        }
        m_window->control<CRichEditUI>("InstallPathEdit")->SetText(q(installDir()));
        m_window->click("installBtn");
        ASSERT_TRUE(testsupport::qtWaitUntil([&] { return !m_window->messages.isEmpty(); }))
            << c.label;
        EXPECT_EQ(QStringList{c.text}, m_window->messages) << c.label;
        EXPECT_EQ(2, m_window->ExitCode()) << c.label;
        // Not left on an empty progress page: back to the folder page.
        EXPECT_TRUE(m_window->onPage(1)) << c.label;
        EXPECT_EQ(0, m_window->control<CProgressUI>("installProgress")->GetValue()) << c.label;
        EXPECT_EQ(QProcess::Running, client->state()) << c.label;
        EXPECT_EQ(before, listing(installDir())) << c.label;
        EXPECT_TRUE(fs::is_empty(desktop())) << c.label;
        m_window.reset();
    }
}

// A folder that cannot be made or written (here one below a file, which
// even root cannot make) is said so in words, and the window goes back to
// the folder page: another folder can be chosen and installed into.
TEST_F(InstallUITest, AFolderThatCannotBeWrittenLeadsBackToTheFolderPage)
{
    std::ofstream(m_dir.path() / "afile") << "mine";
    const fs::path unusable = m_dir.path() / "afile/programs/Lumo";
    createWindow(testsupport::ZipBuilder().file("bin/Lumo", "x", 0755).build());
    m_window->control<CRichEditUI>("InstallPathEdit")->SetText(q(unusable));
    m_window->click("installBtn");
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return !m_window->messages.isEmpty(); }));
    EXPECT_EQ(QStringList{CInstallThread::FolderUnusableText(q(unusable))}, m_window->messages);
    EXPECT_TRUE(m_window->messages.first().startsWith(QString::fromUtf8("无法写入安装目录 ")));
    EXPECT_TRUE(m_window->onPage(1));
    EXPECT_FALSE(m_window->control<CGifAnimUI>("waitImage")->IsPlaying());
    EXPECT_EQ(q(unusable), m_window->control<CRichEditUI>("InstallPathEdit")->GetText());
    // The page as it was, in the window's own size.
    QCoreApplication::processEvents();
    EXPECT_EQ(QSize(478, 358), m_window->GetHWND()->size());
    EXPECT_EQ(1, m_window->ExitCode()) << "nothing installed";
    EXPECT_EQ("mine", testsupport::readFile(m_dir.path() / "afile"));

    m_window->messages.clear();
    m_window->control<CRichEditUI>("InstallPathEdit")->SetText(q(installDir()));
    m_window->click("installBtn");
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_window->onPage(3); }));
    EXPECT_TRUE(m_window->messages.isEmpty());
    EXPECT_EQ("x", testsupport::readFile(installDir() / "bin/Lumo"));
    EXPECT_EQ(0, m_window->ExitCode());
}

// Writing fails while the bar moves: a folder of the installation that
// refuses new files (immutable, which even root cannot write into), or a
// disk that fills up (a small file system mounted on the folder). The
// window says in words what happened, where, and what to do, and leads
// back to the folder page, from where the user tries again once the
// problem is solved.
TEST_F(InstallUITest, AFailureWhileUnpackingIsToldInWordsAndLeadsBackToTheFolderPage)
{
    const QByteArray payload = testsupport::ZipBuilder()
                                   .file("bin/libKoraCommon.so", QByteArray(512 * 1024, 'k'))
                                   .file("bin/Lumo", "client", 0755)
                                   .build();
    const fs::path bin = installDir() / "bin";
    const struct
    {
        const char* label;
        const char* said;
        std::function<bool()> prepare; // false: the machine cannot make the case
        std::function<void()> undo;
    } cases[] = {
        {"no permission", "没有权限写入 ",
         [&] {
             fs::create_directories(bin);
             return std::system(("chattr +i '" + bin.string() + "' 2>/dev/null").c_str()) == 0;
         },
         [&] { std::system(("chattr -i '" + bin.string() + "'").c_str()); }},
        {"disk full", "磁盘空间不足，无法写入 ",
         [&] {
             fs::create_directories(installDir());
             return ::mount("tmpfs", installDir().c_str(), "tmpfs", 0, "size=64k") == 0;
         },
         [&] { ::umount2(installDir().c_str(), MNT_DETACH); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (!c.prepare()) {
            std::cout << "this machine cannot make the case '" << c.label << "'" << std::endl;
            continue;
        }
        // Undone also when an assertion ends the case early.
        const auto undo = qScopeGuard([&] {
            m_window.reset();
            c.undo();
            fs::remove_all(installDir());
        });
        createWindow(payload);
        m_window->control<CRichEditUI>("InstallPathEdit")->SetText(q(installDir()));
        m_window->click("installBtn");
        if (!m_window->questions.isEmpty()) {
            m_window->agree(); // the folder already holds bin/: the user agrees
        }
        ASSERT_TRUE(testsupport::qtWaitUntil([&] { return !m_window->messages.isEmpty(); }));
        const QString said = m_window->messages.first();
        EXPECT_TRUE(said.startsWith(QString::fromUtf8(c.said) + q(bin / "libKoraCommon.so")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8("重新安装"))) << said.toStdString();
        EXPECT_FALSE(said.contains("error")) << said.toStdString();
        EXPECT_TRUE(m_window->onPage(1));
        EXPECT_EQ(0, m_window->control<CProgressUI>("installProgress")->GetValue());
        EXPECT_EQ(QString::fromUtf8("请稍后..准备中.."),
                  m_window->control<CLabelUI>("installStateInfo")->GetText());
        EXPECT_FALSE(m_window->control<CGifAnimUI>("waitImage")->IsPlaying());
        EXPECT_EQ(2, m_window->ExitCode());
        EXPECT_FALSE(fs::exists(bin / "libKoraCommon.so"));
    }
}

TEST_F(InstallUITest, TheSystemButtonsMinimiseAndClose)
{
    createWindow();
    m_window->click("sysBtn_min");
    EXPECT_TRUE(m_window->GetHWND()->isMinimized());
    EXPECT_FALSE(m_window->IsClosed());
    m_window->click("sysBtn_close");
    EXPECT_TRUE(m_window->IsClosed());
    EXPECT_EQ(IDCLOSE, m_window->GetCloseResult());
    EXPECT_EQ(1, m_window->ExitCode()) << "closed before installing: cancelled";
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_window->finalMessages == 1; }));
}

TEST_F(InstallUITest, InstallAsksTheClientOfTheFolderToStopFirst)
{
    // An earlier installation whose client runs: it stops when asked (it
    // leaves its room and logs out). A program of the user's that runs from
    // inside the folder under another name, and a client installed
    // elsewhere, keep running.
    const fs::path note = m_dir.path() / "stopped.txt";
    QProcess* client = runProgram(installDir() / "bin/Lumo", {"--wait", "--on-term=" + q(note)});
    QProcess* helper = runProgram(installDir() / "bin/tools/helper");
    QProcess* elsewhere = runProgram(m_dir.path() / "elsewhere/Lumo/bin/Lumo");
    ASSERT_TRUE(client && helper && elsewhere);
    InstallManifest earlier;
    earlier.AddFile("bin/Lumo");
    ASSERT_TRUE(earlier.Save(q(installDir())));

    createWindow(testsupport::ZipBuilder().file("bin/a.txt", "a").build());
    m_window->control<CRichEditUI>("InstallPathEdit")->SetText(q(installDir()));
    m_window->click("installBtn");
    EXPECT_TRUE(m_window->questions.isEmpty()) << "an earlier installation is simply replaced";
    EXPECT_TRUE(client->waitForFinished(5000));
    EXPECT_EQ(QProcess::NormalExit, client->exitStatus());
    EXPECT_EQ("stopped politely\n", testsupport::readFile(note));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_window->onPage(3); }));
    EXPECT_EQ(QProcess::Running, helper->state());
    EXPECT_EQ(QProcess::Running, elsewhere->state());
}

// Installing into a folder above programs of the user's ends none of them:
// only the installation's own programs, by their exact path, are ended.
TEST_F(InstallUITest, InstallingIntoAFolderAboveRunningProgramsLeavesThemRunning)
{
    const fs::path parent = m_dir.path() / "programs";
    QProcess* editor = runProgram(parent / "tools/editor");
    QProcess* client = runProgram(installDir() / "bin/Lumo"); // below, not the folder's own
    ASSERT_TRUE(editor && client);

    createWindow(testsupport::ZipBuilder().file("bin/Lumo", "new", 0755).build());
    m_window->control<CRichEditUI>("InstallPathEdit")->SetText(q(parent));
    m_window->click("installBtn");
    ASSERT_EQ(QStringList{q(parent)}, m_window->questions) << "the folder holds the user's files";
    m_window->agree();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_window->onPage(3); }));
    EXPECT_EQ("new", testsupport::readFile(parent / "bin/Lumo"));
    EXPECT_EQ(QProcess::Running, editor->state());
    EXPECT_EQ(QProcess::Running, client->state());
}

TEST_F(InstallUITest, RefusesTheRootTheHomeFolderAndTheSystemsFolders)
{
    QProcess* mine = runProgram(m_dir.path() / "bin/Lumo"); // the home folder's own "client"
    ASSERT_TRUE(mine);
    fs::create_directory_symlink(m_dir.path(), m_dir.path() / "programs-link");
    createWindow(testsupport::ZipBuilder().file("bin/Lumo", "x", 0755).build());
    const QString home = q(m_dir.path());
    const QString refused[] = {
        "/",    home,   home + "/", home + "/programs/..", q(m_dir.path() / "programs-link"),
        "/usr", "/etc", "/usr/bin", "/etc/Lumo",           "/home",
        "/opt", "/tmp", "/var/lib",
    };
    for (const QString& folder : refused) {
        m_window->messages.clear();
        m_window->control<CRichEditUI>("InstallPathEdit")->SetText(folder);
        m_window->click("installBtn");
        EXPECT_EQ(QStringList{InstallFolder::RefusedText(folder)}, m_window->messages)
            << folder.toStdString();
        EXPECT_TRUE(m_window->onPage(1)) << folder.toStdString();
    }
    EXPECT_TRUE(m_window->messages.last().startsWith(QString::fromUtf8("不能安装到 ")));
    // A file where the folder would be.
    std::ofstream(m_dir.path() / "afile") << "mine";
    m_window->messages.clear();
    m_window->control<CRichEditUI>("InstallPathEdit")->SetText(q(m_dir.path() / "afile"));
    m_window->click("installBtn");
    EXPECT_EQ(QStringList{InstallFolder::NotAFolderText(q(m_dir.path() / "afile"))},
              m_window->messages);
    EXPECT_TRUE(m_window->questions.isEmpty());
    EXPECT_FALSE(fs::exists(m_dir.path() / "install.manifest"));
    EXPECT_EQ(QProcess::Running, mine->state());
    EXPECT_EQ("mine", testsupport::readFile(m_dir.path() / "afile"));
}

// A refusal proposes only a folder that would be accepted: the refused
// folder's "Lumo" when that lies in the home folder, else the one in the
// user's data folder, else none.
TEST_F(InstallUITest, ARefusalProposesOnlyAFolderThatWouldBeAccepted)
{
    const QString home = q(m_dir.path());
    const QString data = q(m_dir.path() / "share");
    fs::create_directory_symlink(m_dir.path(), m_dir.path() / "home-link");
    const struct
    {
        QString refused;
        QString dataFolder;
        QString proposed;
    } cases[] = {
        {"/", data, data + "/Lumo"},
        {"/etc", data, data + "/Lumo"},
        {"/usr", data, data + "/Lumo"},
        {"/proc", data, data + "/Lumo"},
        {home, data, home + "/Lumo"},
        {home + "/", data, home + "/Lumo"},
        {q(m_dir.path() / "home-link"), data, q(m_dir.path() / "home-link/Lumo")},
        {"/etc", "/etc", ""},
        {"/etc", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.proposed, InstallFolder::ProposedFolder(c.refused, home, c.dataFolder))
            << c.refused.toStdString() << " " << c.dataFolder.toStdString();
    }
    // The notice of the window, with this session's folders.
    for (const char* refused : {"/etc", "/usr"}) {
        const QString text = InstallFolder::RefusedText(refused);
        EXPECT_FALSE(text.contains(QString(refused) + "/Lumo")) << text.toStdString();
        EXPECT_TRUE(text.contains(data + "/Lumo")) << text.toStdString();
    }
    EXPECT_TRUE(InstallFolder::RefusedText(home).contains(home + "/Lumo。"));
}

// A folder that holds the user's files is installed into only when the user
// agrees; installed and removed again, everything the user had stays as it
// was, byte for byte, and so does the desktop folder.
TEST_F(InstallUITest, TheUsersFilesInTheFolderOutliveTheInstallationAndItsRemoval)
{
    const std::pair<const char*, QByteArray> users[] = {
        {"temp/download.part", QByteArray("\x00\x01\xfe\xff partial", 12)},
        {"backup/2019/notes.txt", "my backup\n"},
        {"notes.txt", QByteArray("line\r\n\x00tail", 11)},
    };
    for (const auto& [name, bytes] : users) {
        fs::create_directories((installDir() / name).parent_path());
        std::ofstream(installDir() / name, std::ios::binary).write(bytes.constData(), bytes.size());
    }
    fs::create_directories(installDir() / "backup/empty");

    createWindow(testsupport::ZipBuilder()
                     .file("bin/Lumo", "client", 0755)
                     .file("Remover", "remover", 0755)
                     .file("bin/skin/head/default.png", "png")
                     .build());
    m_window->reallyAsk = true;
    m_window->control<CRichEditUI>("InstallPathEdit")->SetText(q(installDir()));
    // First the user says no: nothing is written.
    m_window->click("installBtn");
    QMessageBox* box = nullptr;
    ASSERT_TRUE(testsupport::qtWaitUntil([&] {
        box = m_window->GetHWND()->findChild<QMessageBox*>();
        return box && box->isVisible();
    }));
    EXPECT_EQ(InstallFolder::OccupiedQuestion(q(installDir())), box->text());
    QTest::mouseClick(box->findChild<QPushButton*>("cancelInstallButton"), Qt::LeftButton);
    ASSERT_TRUE(testsupport::qtWaitUntil(
        [&] { return m_window->GetHWND()->findChild<QMessageBox*>() == nullptr; }));
    EXPECT_TRUE(m_window->onPage(1));
    EXPECT_FALSE(fs::exists(installDir() / "install.manifest"));
    // Then yes.
    m_window->click("installBtn");
    ASSERT_TRUE(testsupport::qtWaitUntil([&] {
        box = m_window->GetHWND()->findChild<QMessageBox*>();
        return box && box->isVisible();
    }));
    QTest::mouseClick(box->findChild<QPushButton*>("installAnywayButton"), Qt::LeftButton);
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_window->onPage(3); }));
    EXPECT_EQ(2, m_window->questions.size());
    // The user's run-time folders are not the installation's.
    InstallManifest manifest;
    ASSERT_TRUE(manifest.Load(q(installDir())));
    EXPECT_EQ(QStringList({"bin/log", "bin/skin"}), manifest.Data());
    EXPECT_TRUE(fs::exists(desktop() / "Lumo直播.desktop"));

    // Removed as the uninstaller does it.
    EXPECT_EQ(3, RemoveShortcutsOf(q(installDir())));
    const Uninstall::Result result = Uninstall::RemoveInstallation(
        q(installDir()), QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation));
    EXPECT_TRUE(result.left.isEmpty()) << result.left.join(' ').toStdString();
    EXPECT_EQ(QStringList({"backup", "notes.txt", "temp"}), result.kept);
    for (const auto& [name, bytes] : users) {
        EXPECT_EQ(bytes.toStdString(), testsupport::readFile(installDir() / name)) << name;
    }
    EXPECT_TRUE(fs::is_directory(installDir() / "backup/empty"));
    std::set<std::string> left;
    for (const auto& item : fs::recursive_directory_iterator(installDir())) {
        left.insert(fs::relative(item.path(), installDir()).string());
    }
    EXPECT_EQ((std::set<std::string>{"backup", "backup/2019", "backup/2019/notes.txt",
                                     "backup/empty", "notes.txt", "temp", "temp/download.part"}),
              left);
    // The desktop was the user's: it stays, empty as before. The menu
    // folders the installer made are gone.
    ASSERT_TRUE(fs::is_directory(desktop()));
    EXPECT_TRUE(fs::is_empty(desktop()));
    EXPECT_FALSE(fs::exists(m_dir.path() / "share/applications"));
}

// Into the default folder of a new home, where the user's data folder does
// not exist yet: the folders the installer made on the way to it and to the
// menu's folder go with the installation, and the home is as it was.
TEST_F(InstallUITest, TheFoldersMadeOnTheWayGoWithTheInstallation)
{
    QFile::remove(settingsFile());
    std::ofstream(desktop() / "mine.txt") << "mine";
    ASSERT_FALSE(fs::exists(m_dir.path() / "share"));
    createWindow(testsupport::ZipBuilder()
                     .file("bin/Lumo", "client", 0755)
                     .file("Remover", "remover", 0755)
                     .build());
    const auto before = listing(m_dir.path());
    const fs::path folder = m_dir.path() / "share/Lumo";
    EXPECT_EQ(q(folder), m_window->control<CRichEditUI>("InstallPathEdit")->GetText());
    m_window->click("installBtn");
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_window->onPage(3); }));
    InstallManifest manifest;
    ASSERT_TRUE(manifest.Load(q(folder)));
    EXPECT_EQ(QStringList{q(m_dir.path() / "share")}, manifest.FoldersAbove());

    EXPECT_EQ(3, RemoveShortcutsOf(q(folder)));
    const Uninstall::Result result = Uninstall::RemoveInstallation(
        q(folder), QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation));
    EXPECT_TRUE(result.folderGone);
    EXPECT_EQ(before, listing(m_dir.path()));
}

TEST_F(InstallUITest, WithoutADesktopFolderNoneIsMade)
{
    fs::remove(desktop());
    installThrough(testsupport::ZipBuilder().file("bin/Lumo", "x", 0755).build());
    EXPECT_FALSE(fs::exists(desktop()));
    EXPECT_TRUE(fs::exists(m_dir.path() / "share/applications/Lumo/Lumo直播.desktop"));
}

// Files the user had under the launchers' names are theirs: a launcher of
// their own on the desktop keeps its content, and a link in the menu folder
// to a file elsewhere has nothing written through it. Both outlive the
// installation and its removal; a launcher of this installation from an
// earlier run is replaced.
TEST_F(InstallUITest, TheUsersOwnFilesUnderTheLaunchersNamesStay)
{
    const fs::path mine = desktop() / "Lumo直播.desktop";
    const std::string ownEntry = "[Desktop Entry]\nType=Link\nName=my page\nURL=file:///x\n";
    std::ofstream(mine) << ownEntry;
    fs::permissions(mine, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
    const fs::path outside = m_dir.path() / "outside.txt";
    std::ofstream(outside) << "the user's file\n";
    const fs::perms outsideMode = fs::status(outside).permissions();
    const fs::path menu = m_dir.path() / "share/applications/Lumo";
    fs::create_directories(menu);
    fs::create_symlink(outside, menu / "卸载.desktop");
    // This installation's launcher of an earlier run.
    ASSERT_TRUE(CreateShortcut(q(installDir() / "bin/Lumo"), q(menu / "Lumo直播.desktop"),
                               q(installDir() / "bin"), "old"));

    installThrough(testsupport::ZipBuilder()
                       .file("bin/Lumo", "client", 0755)
                       .file("Remover", "remover", 0755)
                       .build());
    const auto untouched = [&] {
        EXPECT_EQ(ownEntry, testsupport::readFile(mine));
        EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write, fs::status(mine).permissions());
        EXPECT_EQ("the user's file\n", testsupport::readFile(outside));
        EXPECT_EQ(outsideMode, fs::status(outside).permissions());
        EXPECT_TRUE(fs::is_symlink(menu / "卸载.desktop"));
    };
    untouched();
    EXPECT_NE(std::string::npos,
              testsupport::readFile(menu / "Lumo直播.desktop").find("\nComment=Lumo直播\n"));
    // The end page says which launchers were not written, and why.
    auto* notes = m_window->control<CLabelUI>("shortcutInfo");
    EXPECT_TRUE(notes->IsVisible());
    // Without its launcher, the page says how to remove the client.
    EXPECT_EQ(CInstallUI::ShortcutNotWrittenText(q(mine), true) + "\n" +
                  CInstallUI::ShortcutNotWrittenText(q(menu / "卸载.desktop"), true) + "\n" +
                  CInstallUI::RemoverWithoutLauncherText(q(installDir() / "Remover")),
              notes->GetText());
    // The notes take no room from the picture (and its "安装完成"): they lie
    // whole between it and the check box, the window grown for them.
    QWidget* picture = m_window->control("finishPicture")->GetWidget();
    auto* label = static_cast<QLabel*>(notes->GetWidget());
    QWidget* check = m_window->control("runClientBtn")->GetWidget();
    const auto top = [&](QWidget* widget) {
        return widget->mapTo(m_window->GetHWND(), QPoint()).y();
    };
    EXPECT_EQ(205, picture->height());
    EXPECT_LE(top(picture) + picture->height(), top(label));
    EXPECT_LE(top(label) + label->height(), top(check));
    const QRect needed =
        label->fontMetrics().boundingRect(label->contentsRect(), Qt::TextWordWrap, label->text());
    EXPECT_GE(label->contentsRect().height(), needed.height());
    EXPECT_LE(top(check) + check->height(), m_window->GetHWND()->height());

    // Removed as the uninstaller does it: only the launcher that is ours goes.
    EXPECT_EQ(1, RemoveShortcutsOf(q(installDir())));
    Uninstall::RemoveInstallation(
        q(installDir()), QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation));
    untouched();
    EXPECT_FALSE(fs::exists(menu / "Lumo直播.desktop"));
}

// A second installation in another folder finds the first one's launchers
// under the names: they stay, and its own get numbered names, which a
// second run of it finds again and its removal takes away. The end page
// says so.
TEST_F(InstallUITest, ASecondInstallationsLaunchersGetNamesOfTheirOwn)
{
    const QByteArray payload = testsupport::ZipBuilder()
                                   .file("bin/Lumo", "client", 0755)
                                   .file("Remover", "remover", 0755)
                                   .build();
    installThrough(payload);
    EXPECT_FALSE(m_window->control<CLabelUI>("shortcutInfo")->IsVisible());
    const fs::path menu = m_dir.path() / "share/applications/Lumo";
    const fs::path links[] = {desktop() / "Lumo直播.desktop", menu / "Lumo直播.desktop",
                              menu / "卸载.desktop"};
    std::map<fs::path, std::string> first;
    for (const fs::path& link : links) {
        first[link] = testsupport::readFile(link);
    }
    const fs::path second = m_dir.path() / "second/Lumo";
    for (int run = 0; run < 2; ++run) {
        m_window.reset();
        createWindow(payload);
        m_window->control<CRichEditUI>("InstallPathEdit")->SetText(q(second));
        m_window->click("installBtn");
        ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_window->onPage(3); })) << run;
        for (const fs::path& link : links) {
            EXPECT_EQ(first[link], testsupport::readFile(link)) << link;
            const fs::path numbered =
                link.parent_path() / (link.stem().string() + " (2).desktop");
            EXPECT_TRUE(ShortcutBelongsTo(q(numbered), q(second))) << numbered << " " << run;
            EXPECT_FALSE(fs::exists(link.parent_path() / (link.stem().string() + " (3).desktop")));
        }
        auto* notes = m_window->control<CLabelUI>("shortcutInfo");
        EXPECT_TRUE(notes->IsVisible());
        EXPECT_EQ(CInstallUI::ShortcutRenamedText(q(links[0]), q(desktop() / "Lumo直播 (2).desktop"),
                                                  q(installDir())),
                  notes->GetText().section('\n', 0, 0));
        EXPECT_EQ(3, notes->GetText().count('\n') + 1);
    }
    // Removed, the first (which made the menu's folder) first: the second's
    // launchers stay, and the folder goes with the last installation.
    const QString applications =
        QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    std::map<fs::path, std::string> secondLinks;
    for (const fs::path& link : links) {
        const fs::path numbered = link.parent_path() / (link.stem().string() + " (2).desktop");
        secondLinks[numbered] = testsupport::readFile(numbered);
    }
    EXPECT_EQ(3, RemoveShortcutsOf(q(installDir())));
    EXPECT_TRUE(Uninstall::RemoveInstallation(q(installDir()), applications).folderGone);
    for (const auto& [link, content] : secondLinks) {
        EXPECT_EQ(content, testsupport::readFile(link)) << link;
    }
    EXPECT_EQ(3, RemoveShortcutsOf(q(second)));
    EXPECT_TRUE(Uninstall::RemoveInstallation(q(second), applications).folderGone);
    EXPECT_TRUE(fs::is_empty(desktop()));
    EXPECT_FALSE(fs::exists(menu));
    EXPECT_FALSE(fs::exists(m_dir.path() / "share"));
}

// The chosen folder is a link to where the user keeps programs: the
// launchers start the programs where they really lie, which is the folder
// the uninstaller knows (its own program's), so that it takes them away.
TEST_F(InstallUITest, ThroughALinkedFolderTheLaunchersGoWithTheInstallation)
{
    const fs::path real = m_dir.path() / "disk" / "Lumo";
    fs::create_directories(real);
    fs::create_directories(installDir().parent_path());
    fs::create_directory_symlink(real, installDir());
    installThrough(testsupport::ZipBuilder()
                       .file("bin/Lumo", "client", 0755)
                       .file("Remover", "remover", 0755)
                       .build());
    const QString where = q(fs::canonical(real));
    EXPECT_NE(std::string::npos, testsupport::readFile(desktop() / "Lumo直播.desktop")
                                     .find("\nExec=\"" + (where + "/bin/Lumo").toStdString()));

    EXPECT_EQ(3, RemoveShortcutsOf(where));
    const Uninstall::Result result = Uninstall::RemoveInstallation(
        where, QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation));
    EXPECT_TRUE(result.folderGone);
    EXPECT_TRUE(fs::is_empty(desktop()));
    EXPECT_FALSE(fs::exists(m_dir.path() / "share/applications"));
}

// The title is the skin's, whatever version the payload carries, and its
// label holds it whole.
TEST_F(InstallUITest, TheTitleIsTheSkinsProductNameShownWhole)
{
    testsupport::ZipBuilder payload;
    payload.file("bin/Lumo", "x", 0755);
    payload.file("bin/readme.txt", "[data]\nversion=2.1.0.7\n");
    createWindow(payload.build());
    CLabelUI* title = m_window->control<CLabelUI>("titleLabel");
    EXPECT_EQ(QString::fromUtf8("Lumo直播1.0"), title->GetText());
    auto* label = qobject_cast<QLabel*>(title->GetWidget());
    ASSERT_NE(nullptr, label);
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return label->isVisible(); }));
    EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
        << "label " << label->width() << " px";
}

// The bar shows the entry just written, by its index: (index + 1) / count x
// 100, truncated.
TEST(InstallProgressTest, TheBarFollowsTheEntryIndex)
{
    const struct
    {
        int count;
        std::vector<int> values; // after entries 0, 1, ...
    } cases[] = {
        {3, {33, 66, 100}},
        {1, {100}},
        {7, {14, 28, 42, 57, 71, 85, 100}},
    };
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_EQ(c.values[i], CInstallUI::ProgressValue(c.count, static_cast<int>(i)))
                << c.count << " entries, after " << i;
        }
    }
    EXPECT_EQ(0, CInstallUI::ProgressValue(0, 0));
}

} // namespace

namespace {

// Sends a control command to a program run with KORA_TEST_CONTROL_STDIN and
// returns its answer line.
QString sendControl(QProcess& program, const QString& line)
{
    program.write((line + "\n").toUtf8());
    while (!program.canReadLine()) {
        if (!program.waitForReadyRead(20000)) {
            return "error no answer";
        }
    }
    return QString::fromUtf8(program.readLine()).trimmed();
}

} // namespace

// Killed (kill -9) in the middle of its work, after it had replaced files of
// the user's, the installer has its journal on record: the uninstaller it
// had written already takes the killed pass back and says so, and so does
// the next installer, which then sees the folder as the user's (it asks)
// and, installed and removed again, leaves nothing of either pass. The
// user's files come back with their bytes and modes.
TEST_F(InstallUITest, AKilledInstallationIsTakenBackAtTheNextStart)
{
    QFile removerProgram(REMOVER_PROGRAM);
    ASSERT_TRUE(removerProgram.open(QIODevice::ReadOnly));
    testsupport::ZipBuilder payload;
    payload.file("Remover", removerProgram.readAll(), 0755)
        .file("bin/readme.txt", "[data]\nversion=1.0.3.5\n")
        .file("bin/webapi.ini", "[web]\n")
        .file("bin/update.ini", "[update]\n")
        .file("Lumo.png", "picture");
    // Enough entries after them that the pass is held well before its end.
    for (int i = 0; i < 400; ++i) {
        payload.file(QString("data/sub%1/file%2.txt").arg(i % 14).arg(i), QByteArray(2000, 'x'));
    }
    payload.file("bin/Lumo", "client", 0755);
    const QByteArray archive = payload.build();
    const fs::path payloadFile = m_dir.path() / "killed-payload.zip";
    std::ofstream(payloadFile, std::ios::binary).write(archive.constData(), archive.size());

    const std::pair<const char*, fs::perms> replaced[] = {
        {"bin/readme.txt", fs::perms(0600)},
        {"bin/webapi.ini", fs::perms(0640)},
        {"bin/update.ini", fs::perms(0644)},
        {"Lumo.png", fs::perms(0750)},
    };
    const char* const untouched[] = {"bin/mine.txt", "notes.txt"};
    for (const bool byRemover : {true, false}) {
        const std::string label = byRemover ? "remover" : "installer";
        fs::remove_all(m_dir.path() / "programs");
        for (const auto& [name, mode] : replaced) {
            fs::create_directories((installDir() / name).parent_path());
            std::ofstream(installDir() / name) << "the user's own " << name;
            fs::permissions(installDir() / name, mode);
        }
        for (const char* name : untouched) {
            std::ofstream(installDir() / name) << "mine";
        }
        const auto before = installtest::treeState(m_dir.path() / "programs");

        QProcess pass;
        pass.start(INSTALL_PASS_PROBE, {q(payloadFile), q(installDir())});
        ASSERT_TRUE(pass.waitForStarted()) << label;
        while (!pass.canReadLine()) {
            ASSERT_TRUE(pass.waitForReadyRead(30000)) << label;
        }
        ASSERT_EQ("paused", pass.readLine().trimmed().toStdString()) << label;
        pass.kill(); // SIGKILL
        ASSERT_TRUE(pass.waitForFinished()) << label;
        ASSERT_TRUE(fs::exists(installDir() / "Remover")) << label;
        ASSERT_NE(before, installtest::treeState(m_dir.path() / "programs")) << label;

        if (byRemover) {
            // The uninstaller the killed pass wrote, started as its launcher
            // would start it.
            QProcess remover;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("KORA_TEST_CONTROL_STDIN", "1");
            environment.insert("QT_QPA_PLATFORM", "offscreen");
            remover.setProcessEnvironment(environment);
            remover.setWorkingDirectory(q(installDir()));
            remover.start(q(installDir() / "Remover"), QStringList());
            ASSERT_TRUE(remover.waitForStarted());
            while (!remover.canReadLine()) {
                ASSERT_TRUE(remover.waitForReadyRead(30000));
            }
            EXPECT_EQ("ok control", remover.readLine().trimmed().toStdString());
            QString said;
            ASSERT_TRUE(testsupport::qtWaitUntil([&] {
                said = sendControl(remover, "find qt_msgbox_label");
                return said.startsWith("ok visible=1");
            })) << said.toStdString();
            EXPECT_TRUE(said.contains(QString::fromUtf8("安装没有完成，已撤销")))
                << said.toStdString();
            EXPECT_EQ("ok", sendControl(remover, "click okButton").toStdString());
            ASSERT_TRUE(remover.waitForFinished(20000));
            EXPECT_EQ(0, remover.exitCode());
            EXPECT_EQ(before, installtest::treeState(m_dir.path() / "programs")) << label;
            continue;
        }
        // The next installer: the folder is the user's again, so it asks.
        createWindow(archive);
        m_window->control<CRichEditUI>("InstallPathEdit")->SetText(q(installDir()));
        m_window->click("installBtn");
        EXPECT_EQ(before, installtest::treeState(m_dir.path() / "programs")) << label;
        ASSERT_EQ(QStringList{q(installDir())}, m_window->questions);
        m_window->agree();
        ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_window->onPage(3); }, 60000))
            << m_window->messages.join('\n').toStdString();
        EXPECT_EQ(3, RemoveShortcutsOf(q(installDir())));
        const Uninstall::Result result = Uninstall::RemoveInstallation(
            q(installDir()),
            QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation));
        EXPECT_TRUE(result.left.isEmpty()) << result.left.join(' ').toStdString();
        EXPECT_EQ(QStringList({"bin", "notes.txt"}), result.kept);
        // Installed with the user's consent, the files it replaced were its
        // own until removed; nothing else is left, no folder of either pass.
        auto expected = before;
        for (const auto& [name, mode] : replaced) {
            expected.erase(std::string("Lumo/") + name);
        }
        EXPECT_EQ(expected, installtest::treeState(m_dir.path() / "programs")) << label;
    }
}
