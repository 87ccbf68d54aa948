#include "InstallUI.h"

#include "InstallThread.h"
#include "UIControl.h"
#include "ZipBuilder.h"
#include "testsupport/TempDir.h"
#include "testsupport/qt/QtWait.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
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

    static QByteArray probeClient()
    {
        QFile file(QCoreApplication::applicationDirPath() + "/InstallProbeClient");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    testsupport::TempDir m_dir;
    std::unique_ptr<TestInstallUI> m_window;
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

    // Three entries: 33, 66, 100; the name shown is the latest written.
    ASSERT_EQ(4u, m_window->steps.size());
    const int expected[] = {33, 66, 100};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(WM_UNZIP_PROGRESS, m_window->steps[i].message);
        EXPECT_EQ(expected[i], m_window->steps[i].progress);
        EXPECT_TRUE(m_window->steps[i].state.startsWith(QString::fromUtf8("正在释放..")));
    }
    EXPECT_EQ(WM_UNZIP_FINISHED, m_window->steps[3].message);
    EXPECT_EQ(QString::fromUtf8("正在释放..data/readme.txt"), m_window->steps[2].state);
    EXPECT_FALSE(m_window->control<CGifAnimUI>("waitImage")->IsPlaying());
    EXPECT_EQ(client.toStdString(), testsupport::readFile(installDir() / "bin/Lumo"));
    // What was written is listed for the uninstaller.
    EXPECT_EQ("# Lumo installation manifest 1\n"
              "file bin/Lumo\nfile Remover\nfile data/readme.txt\n"
              "dir bin\ndir data\n"
              "data bin/log\ndata bin/skin\ndata temp\ndata backup\n",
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
    }

    // The finish button starts the installed client in its folder.
    const fs::path record = m_dir.path() / "probe.txt";
    qputenv("KORA_PROBE_OUT", record.c_str());
    m_window->reallyStart = true;
    m_window->click("installFinishedBtn");
    qunsetenv("KORA_PROBE_OUT");
    ASSERT_EQ(1u, m_window->started.size());
    EXPECT_EQ(IDOK, m_window->GetCloseResult());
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
        "UnzipItem ../evil error: the entry would be written outside the installation folder";
    EXPECT_EQ(QStringList{text}, m_window->messages);
    EXPECT_TRUE(m_window->onPage(2));
    EXPECT_EQ(text, m_window->control<CLabelUI>("installStateInfo")->GetText());
    EXPECT_FALSE(m_window->control<CGifAnimUI>("waitImage")->IsPlaying());
    ASSERT_EQ(1u, m_window->steps.size());
    EXPECT_EQ(WM_UNZIP_FAILED, m_window->steps[0].message);
    EXPECT_FALSE(fs::exists(installDir()));
    EXPECT_FALSE(fs::exists(m_dir.path() / "programs/evil"));
    EXPECT_FALSE(fs::exists(m_dir.path() / "Desktop"));
    EXPECT_FALSE(fs::exists(m_dir.path() / "share/applications/Lumo"));
}

TEST_F(InstallUITest, ClosingWhileUnpackingWaitsForThePass)
{
    testsupport::ZipBuilder payload;
    for (int i = 0; i < 300; ++i) {
        payload.file(QString("data/file%1.txt").arg(i), QByteArray(1000, 'x'));
    }
    createWindow(payload.build());
    m_window->control<CRichEditUI>("InstallPathEdit")->SetText(q(installDir()));
    m_window->click("installBtn");
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return !m_window->steps.empty(); }));
    m_window->click("sysBtn_close");
    EXPECT_EQ(IDCLOSE, m_window->GetCloseResult());
    m_window.reset(); // waits for the worker; its late messages are dropped
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(fs::exists(installDir() / ("data/file" + std::to_string(i) + ".txt"))) << i;
    }
    QCoreApplication::processEvents();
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
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_window->finalMessages == 1; }));
}

TEST_F(InstallUITest, InstallAsksTheClientOfTheFolderToStopFirst)
{
    // The client running from the folder stops when asked (it leaves its
    // room and logs out); a client installed elsewhere keeps running.
    const fs::path note = m_dir.path() / "stopped.txt";
    const struct
    {
        fs::path program;
        QStringList arguments;
    } programs[] = {
        {installDir() / "bin/Lumo", {"--wait", "--on-term=" + q(note)}},
        {m_dir.path() / "elsewhere/Lumo/bin/Lumo", {"--wait"}},
    };
    std::vector<std::unique_ptr<QProcess>> clients;
    for (const auto& program : programs) {
        fs::create_directories(program.program.parent_path());
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/InstallProbeClient",
                                q(program.program)));
        QFile::setPermissions(q(program.program), QFile::ReadOwner | QFile::ExeOwner);
        clients.push_back(std::make_unique<QProcess>());
        clients.back()->start(q(program.program), program.arguments);
        ASSERT_TRUE(clients.back()->waitForStarted());
        ASSERT_TRUE(clients.back()->waitForReadyRead()); // its signal handling is set up
    }
    createWindow(testsupport::ZipBuilder().file("bin/a.txt", "a").build());
    m_window->control<CRichEditUI>("InstallPathEdit")->SetText(q(installDir()));
    m_window->click("installBtn");
    EXPECT_TRUE(clients[0]->waitForFinished(5000));
    EXPECT_EQ(QProcess::NormalExit, clients[0]->exitStatus());
    EXPECT_EQ("stopped politely\n", testsupport::readFile(note));
    EXPECT_EQ(QProcess::Running, clients[1]->state());
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_window->onPage(3); }));
    clients[1]->kill();
    clients[1]->waitForFinished();
}

} // namespace
