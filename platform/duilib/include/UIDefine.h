#pragma once

#include "DuiLibExport.h"

#include <QEvent>
#include <QString>

#include <cstdint>

class QObject;
class QWidget;

namespace DuiLib {

// A window is addressed through its top-level widget.
using HWND = QWidget*;
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// Close results of a window.
constexpr int IDOK = 1;
constexpr int IDCLOSE = 8;

// Window messages travel as posted Qt events. A message number is moved into
// Qt's user event range so that it never collides with Qt's own event types.
DUILIB_EXPORT QEvent::Type MessageEventType(UINT uMsg);
// The message number of an event type; 0 when the type is not a message.
DUILIB_EXPORT UINT MessageFromEventType(QEvent::Type type);

class DUILIB_EXPORT CMessageEvent : public QEvent
{
public:
    CMessageEvent(UINT uMsg, WPARAM wParam, LPARAM lParam);
    ~CMessageEvent() override;

    UINT message() const { return m_message; }
    WPARAM wParam() const { return m_wParam; }
    LPARAM lParam() const { return m_lParam; }

private:
    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
};

// Queues a message for a window; safe from any thread. The caller keeps the
// receiver alive until the post returns; messages still queued when the
// receiver is destroyed are dropped. False for a null receiver.
DUILIB_EXPORT bool PostMessage(QObject* hWnd, UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);

// Ends the running CPaintManagerUI::MessageLoop with the code, or, when no
// loop runs, makes the next one return the code at once (as a quit message
// waiting in the queue would).
DUILIB_EXPORT void PostQuitMessage(int nExitCode);

class CControlUI;

// A notification from a control to its window ("click", "selectchanged").
struct TNotifyUI
{
    QString sType;
    CControlUI* pSender = nullptr;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class DUILIB_EXPORT INotifyUI
{
public:
    virtual ~INotifyUI() = default;
    virtual void Notify(TNotifyUI& msg) = 0;
};

// Sees every message a window receives before the window handles it.
class DUILIB_EXPORT IMessageFilterUI
{
public:
    virtual ~IMessageFilterUI() = default;
    virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;
};

// Lets a window create controls of kinds the builder does not know.
class DUILIB_EXPORT IDialogBuilderCallback
{
public:
    virtual ~IDialogBuilderCallback() = default;
    virtual CControlUI* CreateControl(const QString& pstrClass) = 0;
};

} // namespace DuiLib
