/*
 * Builds Windows-style window classes on a Qt widget. PostMessage wraps a message in a Qt event;
 * the host widget unwraps it and hands it to its owner's HandleMessage, where a skinned window
 * asks the manager's filters first and HandleCustomMessage next. Closing goes through closeEvent,
 * whether Close() or the user starts it: QueryClose may refuse, otherwise the window hides and a
 * final message is queued that ends in OnFinalMessage. Most calls do nothing until Create() has
 * made the host.
 */
#include "UIWindow.h"

#include "UIControl.h"
#include "UIDlgBuilder.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <QtDebug>

namespace DuiLib {

// --- messages ---

QEvent::Type MessageEventType(UINT uMsg)
{
    return static_cast<QEvent::Type>(QEvent::User + static_cast<int>(uMsg));
}

UINT MessageFromEventType(QEvent::Type type)
{
    const int value = static_cast<int>(type);
    // QEvent::User itself is left out because it would map to 0, the value that stands for "not a
    // message".
    return value > QEvent::User && value <= QEvent::MaxUser
               ? static_cast<UINT>(value - QEvent::User)
               : 0;
}

CMessageEvent::CMessageEvent(UINT uMsg, WPARAM wParam, LPARAM lParam)
    : QEvent(MessageEventType(uMsg)), m_message(uMsg), m_wParam(wParam), m_lParam(lParam)
{}

CMessageEvent::~CMessageEvent() = default;

bool PostMessage(QObject* hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Message 0 could not be recognised on arrival, and one above 64535 would leave the user event
    // range, so both are refused.
    if (!hWnd || uMsg == 0 || uMsg > static_cast<UINT>(QEvent::MaxUser - QEvent::User)) {
        return false;
    }
    // postEvent takes the event and is safe from any thread.
    QCoreApplication::postEvent(hWnd, new CMessageEvent(uMsg, wParam, lParam));
    return true;
}

// --- the Qt window ---

namespace detail {

// Final message: queued after the close so that the handler that closed the
// window has returned before the window's owner reacts.
constexpr UINT kFinalMessage = 0x7ffe;

class WindowHost : public QWidget
{
public:
    explicit WindowHost(CWindowWnd* owner, QWidget* parent) : QWidget(parent), m_owner(owner) {}

protected:
    bool event(QEvent* event) override
    {
        if (const UINT message = MessageFromEventType(event->type())) {
            // The cast is unchecked: every event of a type above QEvent::User that reaches this
            // widget has to be a CMessageEvent.
            auto* msg = static_cast<CMessageEvent*>(event);
            if (message == kFinalMessage) {
                m_owner->OnFinalMessage(this);
            } else {
                bool handled = false;
                m_owner->HandleMessage(msg->message(), msg->wParam(), msg->lParam(), handled);
            }
            // The event counts as consumed whatever HandleMessage reports in handled, and its
            // result is dropped, since a posted message has no sender waiting for it.
            return true;
        }
        return QWidget::event(event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        // Ignoring the event keeps the window open and makes QWidget::close() return false, which
        // is how CWindowWnd::Close learns of the refusal.
        if (!m_owner->closeRequested()) {
            event->ignore();
            return;
        }
        event->accept();
        m_owner->closedBySystem();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // The skin's caption is the drag area of a window without a frame.
        const QRect caption(0, 0, width(), m_caption.height());
        if (event->button() == Qt::LeftButton && caption.contains(event->pos()) && windowHandle()) {
            windowHandle()->startSystemMove();
        }
        QWidget::mousePressEvent(event);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        // A window without a frame has the skin's round corners.
        if (m_roundCorner.width() > 0 && m_roundCorner.height() > 0) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), m_roundCorner.width(), m_roundCorner.height());
            // The mask is a fixed shape, so it has to be cut anew for each size.
            setMask(QRegion(path.toFillPolygon().toPolygon()));
        }
        QWidget::resizeEvent(event);
    }

public:
    QRect m_caption;
    QSize m_roundCorner;

private:
    CWindowWnd* m_owner;
};

} // namespace detail

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd() = default;

HWND CWindowWnd::GetHWND() const
{
    return m_host.get();
}

// Returns null when a window already exists, leaving that one untouched, or when OnCreate fails,
// in which case the host is destroyed again.
HWND CWindowWnd::Create(HWND hwndParent, const QString& pstrName, WindowStyle style)
{
    if (m_host) {
        return nullptr;
    }
    m_host = std::make_unique<detail::WindowHost>(this, hwndParent);
    // Without this flag a widget that has a parent would be embedded in it instead of being a
    // window of its own.
    m_host->setWindowFlag(Qt::Window);
    if (style == WindowStyle::Popup) {
        m_host->setWindowFlag(Qt::FramelessWindowHint);
    }
    m_host->setObjectName(GetWindowClassName());
    m_host->setWindowTitle(pstrName);
    // The close state is reset before OnCreate, since code run from there may already call Close()
    // and its outcome must not be overwritten.
    m_closed = false;
    m_closeResult = -1;
    if (!OnCreate()) {
        m_host.reset();
        return nullptr;
    }
    return m_host.get();
}

void CWindowWnd::CenterWindow()
{
    if (!m_host) {
        return;
    }
    QScreen* screen = m_host->parentWidget() ? m_host->parentWidget()->screen()
                                             : QGuiApplication::primaryScreen();
    // Centres over the parent if there is one, else on the primary screen without its task bars. A
    // 400 x 300 frame in an area of 1920 x 1040 at the origin goes to 760, 370.
    const QRect area = m_host->parentWidget() ? m_host->parentWidget()->frameGeometry()
                       : screen               ? screen->availableGeometry()
                                              : QRect();
    if (area.isValid()) {
        QRect frame = m_host->frameGeometry();
        frame.moveCenter(area.center());
        m_host->move(frame.topLeft());
    }
}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus)
{
    if (!m_host) {
        return;
    }
    m_host->setVisible(bShow);
    if (bShow && bTakeFocus) {
        m_host->activateWindow();
        m_host->setFocus();
    }
}

void CWindowWnd::Close(int nRet)
{
    if (!m_host || m_closed) {
        return;
    }
    // Stored before close(), because closeEvent runs inside that call and closedBySystem() keeps a
    // result that is already there.
    m_closeResult = nRet;
    if (!m_host->close()) {
        m_closeResult = -1; // kept open: still no result
    }
}

bool CWindowWnd::closeRequested()
{
    // Once closed, the window is not asked again, so a repeated close event cannot bring up
    // QueryClose a second time.
    return m_closed || QueryClose();
}

void CWindowWnd::closedBySystem()
{
    // Guards against a second close event, so that one closing queues one final message.
    if (m_closed) {
        return;
    }
    m_closed = true;
    // A negative result means that no caller gave one, as when the user closes the window;
    // Close(-1) ends up as IDCLOSE as well.
    if (m_closeResult < 0) {
        m_closeResult = IDCLOSE;
    }
    m_host->hide();
    PostMessage(m_host.get(), detail::kFinalMessage);
}

void CWindowWnd::SendSysCommand(SysCommand command)
{
    if (!m_host) {
        return;
    }
    switch (command) {
    case SysCommand::Minimize:
        m_host->showMinimized();
        break;
    case SysCommand::Maximize:
        m_host->showMaximized();
        break;
    case SysCommand::Restore:
        m_host->showNormal();
        break;
    }
}

LRESULT CWindowWnd::HandleMessage(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

void CWindowWnd::OnFinalMessage(HWND) {}

// --- skinned window ---

CWindowBase::CWindowBase() = default;

// The manager holds plain pointers to this object, so both must be taken back before it is gone.
CWindowBase::~CWindowBase()
{
    m_PaintManager.RemoveNotifier(this);
    m_PaintManager.RemoveMessageFilter(this);
}

// Runs inside Create(), when the host exists but is not shown yet. Returning false makes Create()
// discard the host.
bool CWindowBase::OnCreate()
{
    m_PaintManager.Init(GetHWND());
    CDialogBuilder builder;
    CControlUI* root = builder.Create(GetSkinFile(), this, &m_PaintManager);
    if (!root) {
        qWarning() << "window" << GetWindowClassName() << "has no skin:" << builder.error();
        return false;
    }
    auto* layout = new QVBoxLayout(GetHWND()); // owned by the window's widget
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root->GetWidget());
    auto* host = static_cast<detail::WindowHost*>(GetHWND());
    host->m_caption = m_PaintManager.GetCaptionRect();
    // Set before the resize below, so that the resize event already finds the corners and cuts the
    // mask.
    host->m_roundCorner = m_PaintManager.GetRoundCorner();
    if (m_PaintManager.GetInitSize().isValid()) {
        host->resize(m_PaintManager.GetInitSize());
    }
    // Registered only after the controls are built, so notifications sent during the build do not
    // reach this window. InitWindow comes last and finds everything in place.
    m_PaintManager.AddNotifier(this);
    m_PaintManager.AddMessageFilter(this);
    InitWindow();
    return true;
}

void CWindowBase::Notify(TNotifyUI&) {}

LRESULT CWindowBase::MessageHandler(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

CControlUI* CWindowBase::CreateControl(const QString&)
{
    return nullptr;
}

// Each stage gets the message only if the one before left bHandled false. This window is itself
// one of the filters, so its MessageHandler comes ahead of HandleCustomMessage.
LRESULT CWindowBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    LRESULT result = m_PaintManager.FilterMessage(uMsg, wParam, lParam, bHandled);
    if (bHandled) {
        return result;
    }
    result = HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    if (bHandled) {
        return result;
    }
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam, bHandled);
}

LRESULT CWindowBase::HandleCustomMessage(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

} // namespace DuiLib
