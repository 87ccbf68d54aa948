#pragma once

#include "InstallThread.h"
#include "WindowBaseEx.h"

#include <QString>

#include <functional>

namespace DuiLib {
class CCheckBoxUI;
class CControlUI;
class CGifAnimUI;
class CLabelUI;
class CProgressUI;
class CRichEditUI;
} // namespace DuiLib

// The installer window: "page1" chooses the folder, "page2" shows the
// unpacking, "page3" ends with the choice to start the client; in this
// order, except that a pass that fails (a folder that cannot be written, a
// full disk, a damaged or missing package) leads back to "page1" with a
// notice of why.
// Closing the window while unpacking asks first: the installation either
// stops and what it wrote is removed, or goes on to its end. The worker
// thread is a member, so the window goes only once its pass has ended.
class CInstallUI : public CWindowBaseEx
{
public:
    CInstallUI();
    ~CInstallUI() override;

    // Set before Create: the settings file the default folder comes from
    // (InstallPaths::MachineSettingsFile() unless set) and the payload
    // archive.
    void SetSettingsFile(const QString& file) { m_settingsFile = file; }
    void SetPayloadPath(const QString& path)
    {
        m_payloadPath = path;
        m_installThread.SetPayloadPath(path);
    }
    void SetPayloadDigest(const QByteArray& sha256Hex)
    {
        m_installThread.SetPayloadDigest(sha256Hex);
    }

    void Notify(DuiLib::TNotifyUI& msg) override;

    static QString SelectPathTitle();
    static QString NotAbsoluteText();
    static QString NoFolderText();
    // The progress bar's value after the entry `index` (from 0) of `count`.
    static int ProgressValue(int count, int index);
    // Said after a failed installation that left files in `folder` (listed
    // in its manifest): where they are and how to finish or remove them;
    // `withRemover` when the uninstaller is among them.
    static QString LeftBehindText(const QString& folder, bool withRemover);
    // Asked when the window is closed while unpacking.
    static QString StopQuestionText();
    // Said on the end page of a launcher that was not written, because a
    // file of the user's holds its name (`usersFile`) or it could not be
    // written; and of one written under a name of its own because another
    // installation's launcher holds the name.
    static QString ShortcutNotWrittenText(const QString& link, bool usersFile);
    // Said on the end page when the uninstaller's launcher was not written:
    // how to remove the client without it.
    static QString RemoverWithoutLauncherText(const QString& remover);
    static QString ShortcutRenamedText(const QString& link, const QString& written,
                                       const QString& otherInstallation);

    // The program's exit status: 0 once the installation is complete, 1
    // when the window was closed before (cancelled), 2 after a failed
    // installation.
    int ExitCode() const;

protected:
    QString GetSkinFile() const override;
    void InitWindow() override;
    DuiLib::LRESULT HandleCustomMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                        DuiLib::LPARAM lParam, bool& bHandled) override;
    void OnFinalMessage(DuiLib::HWND hWnd) override;
    bool QueryClose() override;

    // The folder browser; empty when the user cancels. Tests replace it.
    virtual QString BrowseForFolder(const QString& current);
    // A notice box that does not block the window's events.
    virtual void ShowMessage(const QString& text);
    // Asks whether to install into a folder that holds the user's files;
    // calls `proceed` only when the user agrees. Does not block the
    // window's events.
    virtual void AskToInstallInto(const QString& folder, std::function<void()> proceed);
    // Asks whether to stop the installation that is being unpacked: calls
    // `answer` with true to stop, false to go on. Does not block the
    // window's events.
    virtual void AskToStopInstalling(std::function<void(bool)> answer);
    // Starts the installed client, detached, in its folder.
    virtual bool StartClient(const QString& program, const QString& workDir);

private:
    void OnSelectPath();
    void OnInstall();
    void StartInstall(const QString& folder);
    // Writes the launchers; returns what the user is told about those that
    // were not written, or written under a name of their own, one a line.
    QStringList MakeShortcuts(const QString& chosen);
    void ShowShortcutNotes(const QStringList& notes);
    void OnFinish();
    void OnUnzipProgress(DuiLib::WPARAM count, DuiLib::LPARAM index);
    void OnUnzipFinished();
    void OnUnzipFailed();
    void OnUnzipCancelled();
    void OnStopAnswer(bool stop);
    void ShowPage(int page);

    QString m_settingsFile;
    QString m_payloadPath;
    bool m_ready = false; // every control of the skin was found
    enum class Outcome
    {
        NotInstalled,
        Installed,
        Failed
    } m_outcome = Outcome::NotInstalled;
    bool m_unpacking = false;      // from the install click to the pass's end
    bool m_askingToStop = false;   // the question on closing is open
    bool m_closeWhenDone = false;  // a close came as the pass was ending

    DuiLib::CControlUI* m_pRoot = nullptr;
    DuiLib::CControlUI* m_pPage1 = nullptr;
    DuiLib::CControlUI* m_pPage2 = nullptr;
    DuiLib::CControlUI* m_pPage3 = nullptr;
    DuiLib::CProgressUI* m_pInstallProgress = nullptr;
    DuiLib::CLabelUI* m_pInstallStateInfo = nullptr;
    DuiLib::CRichEditUI* m_pInstallPathEdit = nullptr;
    DuiLib::CGifAnimUI* m_pWaitImage = nullptr;
    DuiLib::CCheckBoxUI* m_pRunClientBtn = nullptr;
    DuiLib::CControlUI* m_pFinishPicture = nullptr;
    DuiLib::CLabelUI* m_pShortcutInfo = nullptr;

    // Last member: destroyed first, while the window it reports to exists.
    CInstallThread m_installThread;
};
