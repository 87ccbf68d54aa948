#pragma once

#include "UIDefine.h"
#include "UIManager.h"

#include <QString>

#include <memory>

namespace DuiLib {

namespace detail {
class WindowHost;
}

enum class WindowStyle
{
    Popup, // no frame of the system: the skin draws the caption and buttons
    Frame, // a normal framed window
};

enum class SysCommand
{
    Minimize,
    Maximize,
    Restore,
};

// A top-level window. Messages posted to GetHWND() (PostMessage) reach
// HandleMessage on the GUI thread in the order posted. When the window is
// closed (Close, or by the system), OnFinalMessage follows from the event
// loop. Every close, by Close or by the system (a window manager's close),
// is first offered to QueryClose, which may keep the window open.
class DUILIB_EXPORT CWindowWnd
{
public:
    CWindowWnd();
    virtual ~CWindowWnd();
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const;
    // Creates the Qt window (hidden); its object name is the class name.
    // Returns null when the window already exists or OnCreate refused.
    HWND Create(HWND hwndParent, const QString& pstrName, WindowStyle style = WindowStyle::Popup);
    void CenterWindow();
    void ShowWindow(bool bShow = true, bool bTakeFocus = true);
    // Closes the window with a result; a second close changes nothing, and
    // neither does one that QueryClose refuses.
    void Close(int nRet = IDOK);
    bool IsClosed() const { return m_closed; }
    // The result given to Close (IDCLOSE when the system closed it); -1 while open.
    int GetCloseResult() const { return m_closeResult; }
    void SendSysCommand(SysCommand command);

    // A posted message; bHandled false lets the caller treat it as unknown.
    virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);

protected:
    virtual QString GetWindowClassName() const = 0;
    // Called once the Qt window exists, before Create returns; false
    // destroys it again.
    virtual bool OnCreate() { return true; }
    // Asked before the window closes; false keeps it open (the window may
    // then ask its user, and close itself later).
    virtual bool QueryClose() { return true; }
    virtual void OnFinalMessage(HWND hWnd);

private:
    friend class detail::WindowHost;
    bool closeRequested();
    void closedBySystem();

    std::unique_ptr<detail::WindowHost> m_host;
    bool m_closed = false;
    int m_closeResult = -1;
};

// A window built from a skin description: it owns a CPaintManagerUI with the
// controls, receives their notifications and offers posted messages to its
// message filters and then to HandleCustomMessage.
class DUILIB_EXPORT CWindowBase : public CWindowWnd,
                                  public INotifyUI,
                                  public IMessageFilterUI,
                                  public IDialogBuilderCallback
{
public:
    CWindowBase();
    ~CWindowBase() override;

    CPaintManagerUI& GetPaintManager() { return m_PaintManager; }

    void Notify(TNotifyUI& msg) override;
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    CControlUI* CreateControl(const QString& pstrClass) override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

protected:
    // The skin description's file (below the skin's layout folder).
    virtual QString GetSkinFile() const = 0;
    // Called once the controls exist.
    virtual void InitWindow() {}
    virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    // Builds the skin; false (no window) when it cannot be built.
    bool OnCreate() override;

    CPaintManagerUI m_PaintManager;
};

} // namespace DuiLib
