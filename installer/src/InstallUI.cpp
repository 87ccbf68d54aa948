#include "InstallUI.h"

#include "ClientProcess.h"
#include "InstallFolder.h"
#include "InstallJournal.h"
#include "InstallManifest.h"
#include "InstallPaths.h"
#include "Shortcut.h"
#include "UIControl.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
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

QString CInstallUI::StopQuestionText()
{
    return QString::fromUtf8("正在安装Lumo直播，要停止安装吗？\n"
                             "停止安装将删除已写入的文件，目录中原有的文件保持不变；"
                             "继续安装将完成安装。");
}

namespace {

// A path as the user knows it: the home folder written "~".
QString shortPath(const QString& path)
{
    const QString home = QDir::homePath();
    const QString native = QDir::toNativeSeparators(path);
    if (!home.isEmpty() && home != QLatin1String("/") &&
        path.startsWith(home + QLatin1Char('/'))) {
        return QStringLiteral("~") + QDir::toNativeSeparators(path.mid(home.size()));
    }
    return native;
}

// The launcher folders that the other installations whose launchers lie in
// `linkFolder` made for them: that folder and those on the way to it.
QStringList launcherFoldersSharedWith(const QString& linkFolder, const QString& installDir)
{
    QStringList shared;
    const QStringList entries = QDir(linkFolder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& entry : entries) {
        const QString other = InstallationOfLauncher(linkFolder + QLatin1Char('/') + entry);
        InstallManifest theirs;
        if (other.isEmpty() || other == installDir || !theirs.Load(other)) {
            continue;
        }
        for (const QString& made : theirs.LauncherFolders()) {
            if ((made == linkFolder || linkFolder.startsWith(made + QLatin1Char('/'))) &&
                !shared.contains(made)) {
                shared << made;
            }
        }
    }
    return shared;
}

} // namespace

QString CInstallUI::ShortcutNotWrittenText(const QString& link, bool usersFile)
{
    return usersFile ? QString::fromUtf8("未写入启动器 %1：那里已有您自己的同名文件，保持不变。")
                           .arg(shortPath(link))
                     : QString::fromUtf8("未写入启动器 %1：无法写入。").arg(shortPath(link));
}

QString CInstallUI::RemoverWithoutLauncherText(const QString& remover)
{
    return QString::fromUtf8("卸载Lumo直播时，请运行 %1。").arg(shortPath(remover));
}

QString CInstallUI::ShortcutRenamedText(const QString& link, const QString& written,
                                        const QString& otherInstallation)
{
    return QString::fromUtf8("%1 属于 %2 中的另一个安装，本次的启动器写为“%3”。")
        .arg(shortPath(link), shortPath(otherInstallation),
             QFileInfo(written).completeBaseName());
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
    m_pFinishPicture = findControl<CControlUI>(m_PaintManager, "finishPicture");
    m_pShortcutInfo = findControl<CLabelUI>(m_PaintManager, "shortcutInfo");
    m_ready = m_pRoot && m_pPage1 && m_pPage2 && m_pPage3 && m_pInstallProgress &&
              m_pInstallStateInfo && m_pInstallPathEdit && m_pWaitImage && m_pRunClientBtn &&
              m_pFinishPicture && m_pShortcutInfo;

    m_installThread.SetNotifyWnd(GetHWND());
    if (!m_ready) {
        return;
    }
    ShowPage(1);
    m_pInstallPathEdit->SetText(InstallPaths::InitialInstallDir(m_settingsFile));
    m_pWaitImage->SetBkImage(QStringLiteral("Progress/busyTip.gif"));
    m_pRunClientBtn->SetCheck(true);
}

void CInstallUI::ShowPage(int page)
{
    // The others are hidden first: for a moment two pages shown at once
    // would need more height than the window has, and the window would
    // grow to it.
    CControlUI* const pages[] = {m_pPage1, m_pPage2, m_pPage3};
    for (int i = 0; i < 3; ++i) {
        if (i + 1 != page) {
            pages[i]->SetVisible(false);
        }
    }
    pages[page - 1]->SetVisible(true);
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
    box->button(QMessageBox::Ok)->setObjectName(QStringLiteral("okButton"));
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

void CInstallUI::AskToStopInstalling(std::function<void(bool)> answer)
{
    // Window-modal, owned by the window; deletes itself when closed. Closing
    // the question itself goes on installing.
    auto* box = new QMessageBox(QMessageBox::Question, QString::fromUtf8("提示"),
                                StopQuestionText(), QMessageBox::NoButton, GetHWND());
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* stop = box->addButton(QString::fromUtf8("停止安装"), QMessageBox::DestructiveRole);
    stop->setObjectName(QStringLiteral("stopInstallButton"));
    QPushButton* go = box->addButton(QString::fromUtf8("继续安装"), QMessageBox::RejectRole);
    go->setObjectName(QStringLiteral("continueInstallButton"));
    box->setDefaultButton(go);
    box->setEscapeButton(go);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, stop, answer = std::move(answer)](int) {
                         answer(box->clickedButton() == stop);
                     });
    box->open();
}

bool CInstallUI::QueryClose()
{
    if (!m_ready || !m_unpacking) {
        return true;
    }
    if (m_askingToStop || m_closeWhenDone) {
        return false;
    }
    if (!m_installThread.Pause()) {
        // The pass is reporting its end (or a failure) right now: the
        // window closes once that is handled.
        m_closeWhenDone = true;
        return false;
    }
    m_askingToStop = true;
    AskToStopInstalling([this](bool stop) { OnStopAnswer(stop); });
    return false;
}

void CInstallUI::OnStopAnswer(bool stop)
{
    m_askingToStop = false;
    if (!m_unpacking) {
        // The pass failed meanwhile: its message says what it left.
        return;
    }
    if (!stop) {
        m_installThread.Resume();
        return;
    }
    m_pInstallStateInfo->SetText(QString::fromUtf8("正在停止安装，删除已写入的文件.."));
    m_installThread.Cancel();
}

void CInstallUI::OnUnzipCancelled()
{
    // What the pass wrote is removed again: not installed.
    m_installThread.Stop();
    m_unpacking = false;
    m_pWaitImage->StopGif();
    m_outcome = Outcome::NotInstalled;
    Close(IDCLOSE);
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
    // An installation killed in this folder is taken back (or finished)
    // first, so that the folder is judged as it really is.
    InstallJournal::Recover(folder);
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
    // runs from the folder, or from below it, keeps running. The worker
    // ends them only once the package and the folder are found good.
    m_installThread.SetProgramsToEnd(
        ClientProcess::ProgramsIn(folder, InstallManifest::Programs()));
    m_pInstallPathEdit->SetText(folder);
    m_pInstallStateInfo->SetText(QString::fromUtf8("请稍后..准备中.."));
    m_pInstallProgress->SetValue(0);
    ShowPage(2);
    m_installThread.SetInstallDir(folder);
    m_unpacking = m_installThread.Start();
    if (m_unpacking) {
        m_pWaitImage->PlayGif();
    }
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
    case WM_UNZIP_CANCELLED:
        OnUnzipCancelled();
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
    m_pInstallProgress->SetValue(ProgressValue(static_cast<int>(count), static_cast<int>(index)));
}

int CInstallUI::ProgressValue(int count, int index)
{
    // By the entry just written: (index + 1) / count x 100 in single
    // precision, truncated (3 entries: 33, 66, 100).
    if (count <= 0 || index < 0) {
        return 0;
    }
    return static_cast<int>(static_cast<float>(index + 1) / static_cast<float>(count) * 100.0f);
}

void CInstallUI::OnUnzipFinished()
{
    // The pass has ended: its thread ends right after the message.
    m_installThread.Stop();
    m_unpacking = false;
    m_pWaitImage->StopGif();
    ShowShortcutNotes(MakeShortcuts(m_pInstallPathEdit->GetText()));
    m_outcome = Outcome::Installed;
    ShowPage(3);
    if (m_closeWhenDone) {
        m_closeWhenDone = false;
        Close(IDCLOSE);
    }
}

QStringList CInstallUI::MakeShortcuts(const QString& chosen)
{
    // The uninstaller knows its folder by its program's real path and takes
    // away only the launchers that start it from there: a folder reached
    // through a link is named where it really lies.
    const QString real = QFileInfo(chosen).canonicalFilePath();
    const QString folder = real.isEmpty() ? chosen : real;
    // A launcher that cannot be made is skipped, and the end page says so:
    // the installation itself is done. A launcher goes only into a folder
    // that is there (the desktop is the user's) or into the installation's
    // own menu folder; a folder made for a launcher is listed, so that the
    // uninstaller removes it and no other.
    QStringList notes;
    InstallManifest manifest;
    const bool listed = manifest.Load(folder);
    for (const InstalledShortcut& shortcut : ShortcutsFor(folder)) {
        // A launcher file of the user's own (or a link) under our name stays
        // as it is: replacing it would lose it, and the uninstaller would
        // then take the replacement away too. Another installation's
        // launcher stays too, and ours takes a numbered name.
        const QString link = LinkToWrite(shortcut, folder);
        if (link.isEmpty()) {
            const QString other = InstallationOfLauncher(shortcut.link);
            qWarning() << (other.isEmpty() ? "the user's own file stays, no launcher written:"
                                           : "no free name beside the launcher of" )
                       << (other.isEmpty() ? shortcut.link : other);
            notes << ShortcutNotWrittenText(shortcut.link, other.isEmpty());
            if (shortcut.target == InstallPaths::RemoverProgram(folder)) {
                notes << RemoverWithoutLauncherText(shortcut.target);
            }
            continue;
        }
        const QString linkFolder = QFileInfo(link).path();
        if (shortcut.ownFolder && QFileInfo(linkFolder).isDir()) {
            // Another installation made the menu folder: it is as much this
            // one's, and goes with whichever of them is removed last.
            for (const QString& shared : launcherFoldersSharedWith(linkFolder, folder)) {
                manifest.AddLauncherFolder(shared);
            }
        }
        if (!QFileInfo(linkFolder).isDir()) {
            if (!shortcut.ownFolder) {
                continue; // no desktop folder: the user has no desktop to put it on
            }
            QStringList missing;
            for (QString up = linkFolder; !QFileInfo::exists(up) && up != QLatin1String("/");
                 up = QFileInfo(up).path()) {
                missing.prepend(QDir::cleanPath(up));
            }
            if (!QDir().mkpath(linkFolder)) {
                notes << ShortcutNotWrittenText(link, false);
                continue;
            }
            for (const QString& made : missing) {
                manifest.AddLauncherFolder(made);
            }
        }
        if (!CreateShortcut(shortcut.target, link, shortcut.workDir, shortcut.description,
                            shortcut.icon)) {
            notes << ShortcutNotWrittenText(link, false);
            continue;
        }
        if (link != shortcut.link) {
            qInfo() << "another installation's launcher holds" << shortcut.link << "; written as"
                    << link;
            notes << ShortcutRenamedText(shortcut.link, link,
                                         InstallationOfLauncher(shortcut.link));
        }
    }
    if (listed && !manifest.Save(folder)) {
        qWarning() << "cannot list the launcher folders in" << folder;
    }
    return notes;
}

void CInstallUI::ShowShortcutNotes(const QStringList& notes)
{
    if (notes.isEmpty()) {
        m_pShortcutInfo->SetVisible(false);
        return;
    }
    // The notes go between the picture (which keeps its size, and its
    // "安装完成") and the check box; the window, and with it the coloured
    // part of its background, grows by their height, so that they and the
    // check box (white letters both) stay on the coloured part.
    auto* label = static_cast<QLabel*>(m_pShortcutInfo->GetWidget());
    label->setWordWrap(true);
    m_pShortcutInfo->SetText(notes.join(QLatin1Char('\n')));
    const QMargins margins = label->contentsMargins();
    const int width = GetHWND()->width() - margins.left() - margins.right();
    const int textHeight =
        label->fontMetrics()
            .boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, label->text())
            .height();
    const int notesHeight = textHeight + margins.top() + margins.bottom();
    m_pShortcutInfo->SetFixedHeight(notesHeight);
    m_pShortcutInfo->SetVisible(true);
    const QSize size =
        m_PaintManager.GetInitSize().isValid() ? m_PaintManager.GetInitSize() : GetHWND()->size();
    GetHWND()->resize(size.width(), size.height() + notesHeight);
}

void CInstallUI::OnUnzipFailed()
{
    // The installation did not complete: say why, and lead back to the
    // folder page, from where the user may try again (another folder, room
    // on the disk) or close the window.
    m_installThread.Stop();
    m_unpacking = false;
    m_closeWhenDone = false;
    m_pWaitImage->StopGif();
    const QString text = m_installThread.GetErrorText();
    m_pInstallStateInfo->SetText(QString::fromUtf8("请稍后..准备中.."));
    m_pInstallProgress->SetValue(0);
    ShowPage(1);
    // The progress page is a little taller than the skin's window and made
    // it grow: the folder page has the skin's size again.
    if (m_PaintManager.GetInitSize().isValid()) {
        GetHWND()->resize(m_PaintManager.GetInitSize());
    }
    if (m_installThread.FolderUnusable()) {
        // Nothing was written and no program ended.
        ShowMessage(text);
        return;
    }
    m_outcome = Outcome::Failed;
    // What the pass wrote before it failed stays, listed in the manifest
    // (a full disk stops it anywhere, even before the uninstaller is
    // written): the user is told where it is and how to be rid of it. A
    // pass that failed before writing anything (a bad package) says only
    // why.
    const QString folder = m_pInstallPathEdit->GetText();
    InstallManifest left;
    if (m_installThread.WroteAnything() && left.Load(folder) && !left.Files().isEmpty()) {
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
