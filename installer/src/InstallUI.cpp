#include "InstallUI.h"

#include "ClientProcess.h"
#include "InstallFolder.h"
#include "InstallManifest.h"
#include "InstallPaths.h"
#include "PayloadVersion.h"
#include "Shortcut.h"
#include "UIControl.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QtDebug>

using namespace DuiLib;

namespace {

template <typename T> T* findControl(CPaintManagerUI& manager, const char* name)
{
    T* control = dynamic_cast<T*>(manager.FindControl(QLatin1String(name)));
    if (!control) {
        qWarning() << "the installer skin lacks" << name;
    }
    return control;
}

} // namespace

CInstallUI::CInstallUI() : m_settingsFile(InstallPaths::MachineSettingsFile()) {}

CInstallUI::~CInstallUI() = default;

QString CInstallUI::SelectPathTitle()
{
    return QString::fromUtf8("选择安装路径");
}

QString CInstallUI::NotAbsoluteText()
{
    return QString::fromUtf8("安装目录必须是完整路径");
}

QString CInstallUI::NoFolderText()
{
    return QString::fromUtf8("请选择安装目录");
}

QString CInstallUI::TitleText(const QString& version)
{
    return QString::fromUtf8("Lumo直播") + version;
}

QString CInstallUI::LeftBehindText(const QString& folder, bool withRemover)
{
    const QString where = QDir::toNativeSeparators(folder);
    return withRemover
               ? QString::fromUtf8("已写入的文件留在 %1 中：可以在解决问题后重新安装，"
                                   "或运行其中的 Remover 删除这些文件。")
                     .arg(where)
               : QString::fromUtf8("已写入的文件留在 %1 中：可以在解决问题后重新安装，"
                                   "或按其中 install.manifest 列出的文件手动删除。")
                     .arg(where);
}

int CInstallUI::ExitCode() const
{
    switch (m_outcome) {
    case Outcome::Installed:
        return 0;
    case Outcome::Failed:
        return 2;
    case Outcome::NotInstalled:
        break;
    }
    return 1;
}

QString CInstallUI::GetSkinFile() const
{
    return QStringLiteral("Install.xml");
}

void CInstallUI::InitWindow()
{
    m_pRoot = findControl<CControlUI>(m_PaintManager, "root");
    m_pPage1 = findControl<CControlUI>(m_PaintManager, "page1");
    m_pPage2 = findControl<CControlUI>(m_PaintManager, "page2");
    m_pPage3 = findControl<CControlUI>(m_PaintManager, "page3");
    m_pInstallProgress = findControl<CProgressUI>(m_PaintManager, "installProgress");
    m_pInstallStateInfo = findControl<CLabelUI>(m_PaintManager, "installStateInfo");
    m_pInstallPathEdit = findControl<CRichEditUI>(m_PaintManager, "InstallPathEdit");
    m_pWaitImage = findControl<CGifAnimUI>(m_PaintManager, "waitImage");
    m_pRunClientBtn = findControl<CCheckBoxUI>(m_PaintManager, "runClientBtn");
    m_pTitle = findControl<CLabelUI>(m_PaintManager, "titleLabel");
    m_ready = m_pRoot && m_pPage1 && m_pPage2 && m_pPage3 && m_pInstallProgress &&
              m_pInstallStateInfo && m_pInstallPathEdit && m_pWaitImage && m_pRunClientBtn &&
              m_pTitle;

    m_installThread.SetNotifyWnd(GetHWND());
    if (!m_ready) {
        return;
    }
    ShowPage(1);
    // The version the user is about to install is the payload's.
    m_pTitle->SetText(TitleText(PayloadVersion::Read(m_payloadPath)));
    m_pInstallPathEdit->SetText(InstallPaths::InitialInstallDir(m_settingsFile));
    m_pWaitImage->SetBkImage(QStringLiteral("Progress/busyTip.gif"));
    m_pRunClientBtn->SetCheck(true);
}

void CInstallUI::ShowPage(int page)
{
    m_pPage1->SetVisible(page == 1);
    m_pPage2->SetVisible(page == 2);
    m_pPage3->SetVisible(page == 3);
}

void CInstallUI::Notify(TNotifyUI& msg)
{
    if (m_ready && msg.sType == QLatin1String("click") && msg.pSender) {
        const QString name = msg.pSender->GetName();
        if (name == QLatin1String("installBtn")) {
            OnInstall();
            return;
        }
        if (name == QLatin1String("selectPath")) {
            OnSelectPath();
            return;
        }
        if (name == QLatin1String("installFinishedBtn")) {
            OnFinish();
            return;
        }
    }
    CWindowBaseEx::Notify(msg);
}

QString CInstallUI::BrowseForFolder(const QString& current)
{
    return QFileDialog::getExistingDirectory(GetHWND(), SelectPathTitle(), current,
                                             QFileDialog::ShowDirsOnly);
}

void CInstallUI::ShowMessage(const QString& text)
{
    // Owned by the window; deletes itself when closed.
    auto* box = new QMessageBox(QMessageBox::NoIcon, QString::fromUtf8("提示"), text,
                                QMessageBox::Ok, GetHWND());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void CInstallUI::OnSelectPath()
{
    const QString chosen = BrowseForFolder(m_pInstallPathEdit->GetText());
    if (chosen.isEmpty()) {
        return;
    }
    m_pInstallPathEdit->SetText(
        InstallPaths::CompleteInstallDir(QDir::fromNativeSeparators(chosen)));
}

void CInstallUI::AskToInstallInto(const QString& folder, std::function<void()> proceed)
{
    // Window-modal, owned by the window; deletes itself when closed.
    auto* box =
        new QMessageBox(QMessageBox::Question, QString::fromUtf8("提示"),
                        InstallFolder::OccupiedQuestion(folder), QMessageBox::NoButton, GetHWND());
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* yes = box->addButton(QString::fromUtf8("仍然安装"), QMessageBox::AcceptRole);
    yes->setObjectName(QStringLiteral("installAnywayButton"));
    QPushButton* no = box->addButton(QString::fromUtf8("取消"), QMessageBox::RejectRole);
    no->setObjectName(QStringLiteral("cancelInstallButton"));
    box->setDefaultButton(no);
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [yes, proceed = std::move(proceed)](QAbstractButton* clicked) {
                         if (clicked == yes) {
                             proceed();
                         }
                     });
    box->open();
}

void CInstallUI::OnInstall()
{
    // The folder is judged first: a click that installs nothing must not end
    // the user's running client.
    const QString folder = m_pInstallPathEdit->GetText().trimmed();
    if (folder.isEmpty()) {
        ShowMessage(NoFolderText());
        return;
    }
    // A relative folder would land wherever the installer was started from.
    if (QDir::isRelativePath(folder)) {
        ShowMessage(NotAbsoluteText());
        return;
    }
    switch (InstallFolder::Judge(folder, QDir::homePath())) {
    case InstallFolder::Verdict::Refused:
        ShowMessage(InstallFolder::RefusedText(folder));
        return;
    case InstallFolder::Verdict::NotAFolder:
        ShowMessage(InstallFolder::NotAFolderText(folder));
        return;
    case InstallFolder::Verdict::Occupied:
        AskToInstallInto(folder, [this, folder] {
            if (m_pPage1->IsVisible()) { // not started by another click meanwhile
                StartInstall(folder);
            }
        });
        return;
    case InstallFolder::Verdict::Fresh:
    case InstallFolder::Verdict::Earlier:
        StartInstall(folder);
        return;
    }
}

void CInstallUI::StartInstall(const QString& folder)
{
    // Only this user's programs of the installation that are about to be
    // replaced are ended, each by its exact path, and each is first asked
    // to stop: the client leaves its room and logs out. Anything else that
    // runs from the folder, or from below it, keeps running.
    ClientProcess::EndPrograms(ClientProcess::ProgramsIn(folder, InstallManifest::Programs()));
    m_pInstallPathEdit->SetText(folder);
    ShowPage(2);
    m_installThread.SetInstallDir(folder);
    m_installThread.Start();
    m_pWaitImage->PlayGif();
}

LRESULT CInstallUI::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    if (!m_ready) {
        return CWindowBaseEx::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    }
    switch (uMsg) {
    case WM_UNZIP_PROGRESS:
        OnUnzipProgress(wParam, lParam);
        break;
    case WM_UNZIP_FINISHED:
        OnUnzipFinished();
        break;
    case WM_UNZIP_FAILED:
        OnUnzipFailed();
        break;
    default:
        return CWindowBaseEx::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    }
    bHandled = true;
    return 0;
}

void CInstallUI::OnUnzipProgress(WPARAM count, LPARAM index)
{
    if (count == 0 || index < 0) {
        return;
    }
    m_pInstallStateInfo->SetText(QString::fromUtf8("正在释放..") +
                                 m_installThread.GetCurFileName());
    // By the share of the archive written, not the count of entries: the
    // few libraries hold most of the bytes and come first.
    m_pInstallProgress->SetValue(m_installThread.GetProgressPercent());
}

void CInstallUI::OnUnzipFinished()
{
    // The pass has ended: its thread ends right after the message.
    m_installThread.Stop();
    m_pWaitImage->StopGif();
    MakeShortcuts(m_pInstallPathEdit->GetText());
    m_outcome = Outcome::Installed;
    ShowPage(3);
}

void CInstallUI::MakeShortcuts(const QString& chosen)
{
    // The uninstaller knows its folder by its program's real path and takes
    // away only the launchers that start it from there: a folder reached
    // through a link is named where it really lies.
    const QString real = QFileInfo(chosen).canonicalFilePath();
    const QString folder = real.isEmpty() ? chosen : real;
    // Shortcuts that cannot be made are skipped: the installation itself is
    // done. A launcher goes only into a folder that is there (the desktop
    // is the user's) or into the installation's own menu folder; a folder
    // made for a launcher is listed, so that the uninstaller removes it and
    // no other.
    InstallManifest manifest;
    const bool listed = manifest.Load(folder);
    for (const InstalledShortcut& shortcut : ShortcutsFor(folder)) {
        // A launcher file of the user's own (or a link) under our name stays
        // as it is: replacing it would lose it, and the uninstaller would
        // then take the replacement away too.
        if (!ShortcutMayBeWritten(shortcut.link, folder)) {
            qWarning() << "the user's own file stays, no launcher written:" << shortcut.link;
            continue;
        }
        const QString linkFolder = QFileInfo(shortcut.link).path();
        if (!QFileInfo(linkFolder).isDir()) {
            if (!shortcut.ownFolder) {
                continue;
            }
            QStringList missing;
            for (QString up = linkFolder; !QFileInfo::exists(up) && up != QLatin1String("/");
                 up = QFileInfo(up).path()) {
                missing.prepend(QDir::cleanPath(up));
            }
            if (!QDir().mkpath(linkFolder)) {
                continue;
            }
            for (const QString& made : missing) {
                manifest.AddLauncherFolder(made);
            }
        }
        CreateShortcut(shortcut.target, shortcut.link, shortcut.workDir, shortcut.description,
                       shortcut.icon);
    }
    if (listed && !manifest.Save(folder)) {
        qWarning() << "cannot list the launcher folders in" << folder;
    }
}

void CInstallUI::OnUnzipFailed()
{
    // The installation did not complete: say so, and offer no way forward
    // but closing the window.
    m_installThread.Stop();
    m_pWaitImage->StopGif();
    m_outcome = Outcome::Failed;
    const QString text = m_installThread.GetErrorText();
    m_pInstallStateInfo->SetText(text);
    // What the pass wrote before it failed stays, listed in the manifest
    // (a full disk stops it anywhere, even before the uninstaller is
    // written): the user is told where it is and how to be rid of it.
    const QString folder = m_pInstallPathEdit->GetText();
    InstallManifest left;
    if (left.Load(folder) && !left.Files().isEmpty()) {
        ShowMessage(text + QLatin1Char('\n') +
                    LeftBehindText(folder, left.Files().contains(QLatin1String(
                                               InstallPaths::kRemoverProgram))));
        return;
    }
    ShowMessage(text);
}

void CInstallUI::OnFinish()
{
    if (m_pRunClientBtn->GetCheck()) {
        const QString folder = m_pInstallPathEdit->GetText();
        StartClient(InstallPaths::ClientProgram(folder), InstallPaths::ClientFolder(folder));
    }
    Close(IDOK);
}

bool CInstallUI::StartClient(const QString& program, const QString& workDir)
{
    // The client does not keep the installer's terminal: its input and
    // output are the null device (its errors still reach the terminal).
    QProcess client;
    client.setProgram(program);
    client.setWorkingDirectory(workDir);
    client.setStandardInputFile(QProcess::nullDevice());
    client.setStandardOutputFile(QProcess::nullDevice());
    if (!client.startDetached()) {
        qWarning() << "cannot start" << program;
        return false;
    }
    return true;
}

void CInstallUI::OnFinalMessage(HWND hWnd)
{
    CWindowBaseEx::OnFinalMessage(hWnd);
    PostQuitMessage(0);
}
