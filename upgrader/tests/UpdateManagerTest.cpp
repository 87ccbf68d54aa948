// The update manager's reactions to the data library's update answers, its
// flags and host calls, and the installed version.

#include "LumoUpdateEnquire.h"
#include "LumoUpdateMgr.h"
#include "LumoUpdateProgress.h"
#include "LumoUpdatePush.h"
#include "LumoUpdateUptodate.h"
#include "UpgraderTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>

namespace {

using upgradertest::announce;
using upgradertest::finishRun;
using upgradertest::setRecord;

template <typename Dialog> QList<Dialog*> dialogsOf()
{
    QList<Dialog*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<Dialog*>(widget)) {
            found.append(dialog);
        }
    }
    return found;
}

template <typename Dialog> bool shown()
{
    const QList<Dialog*> dialogs = dialogsOf<Dialog>();
    return dialogs.size() == 1 && dialogs.first()->isVisible();
}

UpdateInfoDef record(bool need, bool mandatory, bool install)
{
    UpdateInfoDef info;
    info.m_bResult = need;
    info.m_bMandatory = mandatory;
    info.m_bInstall = install;
    info.m_strVersion = "1.0.0.2";
    return info;
}

class UpdateManagerTest : public upgradertest::UpdateFixture
{
};

TEST_F(UpdateManagerTest, AnswersShowTheRightDialogAndClearTheLoginCheck)
{
    struct Case
    {
        const char* name;
        bool need;
        bool loginCheck;
        bool enquire;
        bool uptodate;
        QStringList prompts;
    } const cases[] = {
        {"optional update", true, false, true, false, {"请选择是否升级"}},
        {"optional update at login", true, true, true, false, {"请选择是否升级"}},
        {"up to date", false, false, false, true, {}},
        {"up to date at login", false, true, false, false, {}},
    };
    for (const Case& c : cases) {
        LumoUpdateMgr* manager = LumoUpdateMgr::instance();
        // Creating the manager (at the client's start) builds no window.
        EXPECT_TRUE(dialogsOf<LumoUpdateEnquire>().isEmpty()) << c.name;
        EXPECT_TRUE(dialogsOf<LumoUpdateUptodate>().isEmpty()) << c.name;
        EXPECT_TRUE(dialogsOf<LumoUpdatePush>().isEmpty()) << c.name;
        m_prompts->texts.clear();
        setRecord(record(c.need, false, false));
        manager->SetLoginUpdateState(c.loginCheck);
        announce();
        EXPECT_EQ(shown<LumoUpdateEnquire>(), c.enquire) << c.name;
        EXPECT_EQ(shown<LumoUpdateUptodate>(), c.uptodate) << c.name;
        // A dialog made on first show is the whole form, texts included.
        if (c.enquire) {
            EXPECT_EQ(dialogsOf<LumoUpdateEnquire>().first()->findChild<QLabel*>("label")->text(),
                      QString("系统检测到新的版本，是否更新？"))
                << c.name;
            EXPECT_EQ(
                dialogsOf<LumoUpdateEnquire>().first()->findChild<QPushButton*>("pBtn_ok")->text(),
                QString("立即更新"))
                << c.name;
        }
        if (c.uptodate) {
            EXPECT_EQ(dialogsOf<LumoUpdateUptodate>().first()->findChild<QLabel*>("label")->text(),
                      QString("您的Lumo已是最新版本！"))
                << c.name;
        }
        EXPECT_EQ(m_prompts->texts, c.prompts) << c.name;
        EXPECT_FALSE(manager->GetLoginUpdateState()) << c.name;
        EXPECT_FALSE(manager->isRunning()) << c.name;
        EXPECT_FALSE(manager->isMustUpdate()) << c.name;
        LumoUpdateMgr::release();
    }
}

TEST_F(UpdateManagerTest, SilentAnswerAtLoginIsFollowedByAVisibleOne)
{
    LumoUpdateMgr* manager = LumoUpdateMgr::instance();
    setRecord(record(false, false, false));
    manager->SetLoginUpdateState(true);
    EXPECT_TRUE(manager->GetLoginUpdateState());
    announce();
    EXPECT_FALSE(shown<LumoUpdateUptodate>());
    announce();
    EXPECT_TRUE(shown<LumoUpdateUptodate>());
}

TEST_F(UpdateManagerTest, AnOptionalUpdateOfferedTwiceReusesTheEnquiryDialog)
{
    LumoUpdateMgr::instance();
    setRecord(record(true, false, false));
    announce();
    dialogsOf<LumoUpdateEnquire>().first()->close();
    announce();
    ASSERT_EQ(dialogsOf<LumoUpdateEnquire>().size(), 1);
    EXPECT_TRUE(dialogsOf<LumoUpdateEnquire>().first()->isVisible());
}

TEST_F(UpdateManagerTest, AMandatoryAnswerStartsARunAtOnce)
{
    LumoUpdateMgr* manager = LumoUpdateMgr::instance();
    // A package road that cannot name its package ends at once.
    setRecord(record(true, true, true));
    announce();
    EXPECT_TRUE(manager->isMustUpdate());
    EXPECT_FALSE(shown<LumoUpdateEnquire>());
    ASSERT_TRUE(finishRun(manager));
    EXPECT_TRUE(manager->GetUpdateType());
    EXPECT_EQ(m_prompts->texts, QStringList{"下载安装包失败"});

    // An optional offer afterwards clears the mandatory flag again.
    setRecord(record(true, false, false));
    announce();
    EXPECT_FALSE(manager->isMustUpdate());
}

TEST_F(UpdateManagerTest, UpdateNowStartsTheRunAndLaterOnlyPrompts)
{
    LumoUpdateMgr* manager = LumoUpdateMgr::instance();
    setRecord(record(true, false, true));
    announce();
    m_prompts->texts.clear();
    QTest::mouseClick(dialogsOf<LumoUpdateEnquire>().first()->findChild<QPushButton*>("pBtn_ok"),
                      Qt::LeftButton);
    EXPECT_FALSE(shown<LumoUpdateEnquire>());
    ASSERT_TRUE(finishRun(manager));
    EXPECT_EQ(m_prompts->texts, (QStringList{"开始更新版本", "下载安装包失败"}));
}

TEST_F(UpdateManagerTest, MustUpdateOnlyForAMandatoryPackage)
{
    struct Case
    {
        const char* name;
        UpdateInfoDef info;
        bool must;
    } const cases[] = {
        {"mandatory package", record(true, true, true), true},
        {"mandatory incremental", record(true, true, false), false},
        {"optional package", record(true, false, true), false},
        {"no update", record(false, true, true), false},
    };
    for (const Case& c : cases) {
        LumoUpdateMgr* manager = LumoUpdateMgr::instance();
        m_prompts->texts.clear();
        setRecord(c.info);
        EXPECT_EQ(manager->isMustUpdateVersion(), c.must) << c.name;
        EXPECT_EQ(manager->isNeedUpdate(), c.info.m_bResult) << c.name;
        EXPECT_EQ(m_prompts->texts, c.must ? QStringList{"请先升级再登陆"} : QStringList{})
            << c.name;
        // No package has been downloaded, so nothing is started.
        EXPECT_FALSE(manager->isRunning()) << c.name;
        LumoUpdateMgr::release();
    }
}

class VersionProbe : public LumoUpdateMgr
{
public:
    using LumoUpdateMgr::compareWithCurrentVersion;
};

TEST_F(UpdateManagerTest, InstalledVersionAndComparison)
{
    {
        QSettings readme(bin() + "/readme.txt", QSettings::IniFormat);
        readme.setValue("data/version", "1.2.3.9");
    }
    VersionProbe probe;
    EXPECT_EQ(probe.getVersion(), "1.2.3.9");
    struct Case
    {
        const char* offered;
        bool newer;
    } const cases[] = {
        {"1.2.3.10", true}, {"1.2.3.9", false}, {"1.2.4.0", true},
        {"1.1.9.9", false}, {"1.2.3", false},   {"1.2.3.4.5", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(probe.compareWithCurrentVersion(c.offered), c.newer) << c.offered;
    }
    QFile::remove(bin() + "/readme.txt");
    EXPECT_EQ(probe.getVersion(), QString());
}

TEST_F(UpdateManagerTest, ReleaseDuringARunNeitherBlocksNorLeavesWidgetWorkBehind)
{
    // An incremental run first hands the creation of its dialog to the GUI
    // thread, which here is busy releasing the manager instead.
    LumoUpdateMgr* manager = LumoUpdateMgr::instance();
    setRecord(record(true, false, false));
    manager->beginUpdate();
    ASSERT_TRUE(manager->isRunning());
    LumoUpdateMgr::release();
    EXPECT_FALSE(LumoUpdateMgr::isInstance());
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(dialogsOf<LumoUpdateProgress>().isEmpty());
}

TEST_F(UpdateManagerTest, SingletonLifecycle)
{
    EXPECT_FALSE(LumoUpdateMgr::isInstance());
    LumoUpdateMgr* manager = LumoUpdateMgr::instance();
    EXPECT_EQ(LumoUpdateMgr::instance(), manager);
    EXPECT_EQ(LumoUpdateMgr::m_pUpdateInstance, manager);
    EXPECT_EQ(manager->thread(), QCoreApplication::instance()->thread());
    LumoUpdateMgr::release();
    EXPECT_FALSE(LumoUpdateMgr::isInstance());
    LumoUpdateMgr::release(); // nothing to release
    EXPECT_EQ(LumoUpdateMgr::m_pUpdateInstance, nullptr);
}

// The first start after the update program ran tells how it ended, once:
// an update not applied, or undone, leaves a notice that the old version
// runs; a finished one only a prompt.
TEST_F(UpdateManagerTest, TheStartAfterAnUpdateTellsHowItEndedOnce)
{
    const struct
    {
        const char* name;
        QByteArray note;
        const char* prompt; // empty: none
        const char* notice; // in the notice, which is shown only with one
    } cases[] = {
        {"updated", "updated 1.0.0.1\n", "增量升级完成，已更新到版本 1.0.0.1，现在可以登陆了",
         nullptr},
        {"finished at this start", "finished 1.0.0.1\n",
         "增量升级完成，已更新到版本 1.0.0.1，现在可以登陆了",
         "上次升级被中断，已在本次启动时完成。\n已更新到版本 1.0.0.1。"},
        {"refused", "refused 1.0.0.2\n", "更新失败，仍在使用旧版本 1.0.0.1",
         "更新文件不完整，未能更新到版本 1.0.0.2。\n仍在使用旧版本 1.0.0.1。"},
        {"restored", "restored 1.0.0.2\n", "更新失败，仍在使用旧版本 1.0.0.1",
         "更新到版本 1.0.0.2 失败，已恢复旧文件。\n仍在使用旧版本 1.0.0.1。"},
        {"no note", QByteArray(), "", nullptr},
        {"not ours", "something else\n", "", nullptr},
    };
    const QString note = bin() + "/log/update.outcome";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.note.isNull()) {
            upgradertest::writeFile(note, c.note);
        }
        m_prompts->texts.clear();
        LumoUpdateMgr::instance();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(m_prompts->texts,
                  *c.prompt ? QStringList{QString::fromUtf8(c.prompt)} : QStringList());
        EXPECT_FALSE(QFile::exists(note)) << "told once";
        const QList<LumoUpdateUptodate*> notices = dialogsOf<LumoUpdateUptodate>();
        if (c.notice) {
            ASSERT_EQ(notices.size(), 1);
            EXPECT_TRUE(notices.first()->isVisible());
            EXPECT_TRUE(notices.first()->windowFlags() & Qt::WindowStaysOnTopHint);
            EXPECT_EQ(notices.first()->findChild<QLabel*>("label")->text(),
                      QString::fromUtf8(c.notice));
        } else {
            EXPECT_TRUE(notices.isEmpty());
        }
        LumoUpdateMgr::release();
        QCoreApplication::sendPostedEvents();
        // The next start has nothing more to tell.
        m_prompts->texts.clear();
        LumoUpdateMgr::instance();
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(m_prompts->texts.isEmpty());
        LumoUpdateMgr::release();
        QCoreApplication::sendPostedEvents();
    }
}

// An update offered while the notice of the last one is open waits for it:
// the offer, which stays on top, would hide the notice but for its button.
TEST_F(UpdateManagerTest, AnOfferWaitsUntilTheNoticeOfTheLastUpdateIsClosed)
{
    upgradertest::writeFile(bin() + "/log/update.outcome", "refused 1.0.0.2\n");
    LumoUpdateMgr::instance();
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(shown<LumoUpdateUptodate>());
    m_prompts->texts.clear();

    setRecord(record(true, false, false));
    announce();
    EXPECT_TRUE(dialogsOf<LumoUpdateEnquire>().isEmpty() || !shown<LumoUpdateEnquire>())
        << "the offer is shown over the notice";
    EXPECT_TRUE(m_prompts->texts.isEmpty()) << "the notice's prompt stays";

    QTest::mouseClick(
        dialogsOf<LumoUpdateUptodate>().first()->findChild<QPushButton*>("pushButton"),
        Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(shown<LumoUpdateUptodate>());
    EXPECT_TRUE(shown<LumoUpdateEnquire>());
    EXPECT_EQ(m_prompts->texts, QStringList{"请选择是否升级"});
}

} // namespace
