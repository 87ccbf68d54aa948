/*
 * Shows the chat page in a locked-down web view and gives it two right-click menus. The
 * constructor restricts the page first, then builds the chat menu and loads the empty page. Lock
 * and the two reject entries merely flip a flag and a label here; the owner of the view reads the
 * flags and acts on them when it writes. A right click is hit-tested to choose between the chat
 * menu and the user menu.
 */
#include "QChatWebView.h"

#include "LocalOnlyNetworkAccess.h"
#include "UserRightClickMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QWebFrame>
#include <QWebHitTestResult>
#include <QWebPage>
#include <QWebSettings>

namespace {

// Shared by the start page and the reset page, so a cleared page keeps its title and styles. The
// style sheet has a qrc address, which the constructor's network filter lets through.
const QString kHead = QStringLiteral(
    "<html><head>"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />"
    "<title>聊天区</title>"
    "<link href=\"qrc:/ChatWidget/chatStyle\" rel=\"stylesheet\" type=\"text/css\" />"
    "</head>");

} // namespace

QChatWebView::QChatWebView(QWidget* parent) : QWebView(parent)
{
    QWebPage* chatPage = page();
    // Only the library's own pictures and style sheet may load: no chat
    // content can reach the network.
    chatPage->setNetworkAccessManager(
        new LocalOnlyNetworkAccess({QStringLiteral("qrc"), QStringLiteral("data")}, chatPage));
    chatPage->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    QWebSettings* s = chatPage->settings();
    // The chat page is plain HTML: no script, plug-ins or storage.
    s->setAttribute(QWebSettings::JavascriptEnabled, false);
    s->setAttribute(QWebSettings::PluginsEnabled, false);
    s->setAttribute(QWebSettings::JavaEnabled, false);
    s->setAttribute(QWebSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebSettings::OfflineStorageDatabaseEnabled, false);
    s->setAttribute(QWebSettings::OfflineWebApplicationCacheEnabled, false);
    s->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebSettings::DeveloperExtrasEnabled, false);

    InitMenu();
    chatPage->mainFrame()->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    setHtml(InitialPageHtml());
    m_bLocked = false;
    m_bRejectMsg = false;
    m_bRejectPic = false;
}

QChatWebView::~QChatWebView() = default;

QString QChatWebView::InitialPageHtml()
{
    return kHead + QStringLiteral("<body></body></html>");
}

// Leaves body and html open; the HTML parser closes them itself, so the loaded page has an empty
// body like the initial one.
QString QChatWebView::ResetPageHtml()
{
    return kHead + QStringLiteral("<body>");
}

// The menu is a child of the view and the actions are children of the menu, so none of them is
// deleted by hand.
void QChatWebView::InitMenu()
{
    m_pMenu = new QMenu(this);
    m_pLockAction = m_pMenu->addAction(QStringLiteral("锁屏"));
    m_pClearAction = m_pMenu->addAction(QStringLiteral("清屏"));
    m_pMenu->addSeparator();
    m_pCopyAction = m_pMenu->addAction(QStringLiteral("复制"));
    m_pSelectAllAction = m_pMenu->addAction(QStringLiteral("全选"));
    m_pMenu->addSeparator();
    m_pRejectMsgAction = m_pMenu->addAction(QStringLiteral("拒收消息"));
    m_pRejectPicAction = m_pMenu->addAction(QStringLiteral("拒收图片和表情"));

    connect(m_pLockAction, &QAction::triggered, this, &QChatWebView::LockScreen);
    connect(m_pClearAction, &QAction::triggered, this, &QChatWebView::ClearScreen);
    connect(m_pCopyAction, &QAction::triggered, this, &QChatWebView::Copy);
    connect(m_pSelectAllAction, &QAction::triggered, this, &QChatWebView::SelectAlll);
    connect(m_pRejectMsgAction, &QAction::triggered, this, &QChatWebView::RejectMessage);
    connect(m_pRejectPicAction, &QAction::triggered, this, &QChatWebView::RejectPicAndEmo);
}

void QChatWebView::SetUserRightClickMenu(UserRightClickMenu* menu)
{
    if (menu) {
        m_pUserMenu = menu;
    }
}

void QChatWebView::LockScreen()
{
    // The label names what the next click will do, so it reads 解锁 while the view is locked.
    m_bLocked = !m_bLocked;
    m_pLockAction->setText(m_bLocked ? QStringLiteral("解锁") : QStringLiteral("锁屏"));
}

// Replaces the page alone: the three switches and their labels keep their state.
void QChatWebView::ClearScreen()
{
    setHtml(QString());
    setHtml(ResetPageHtml());
}

void QChatWebView::Copy()
{
    // Sets plain text, whereas the page's own copy action would also put HTML on the clipboard.
    QApplication::clipboard()->setText(selectedText());
}

void QChatWebView::SelectAlll()
{
    triggerPageAction(QWebPage::SelectAll);
}

void QChatWebView::RejectMessage()
{
    m_bRejectMsg = !m_bRejectMsg;
    m_pRejectMsgAction->setText(m_bRejectMsg ? QStringLiteral("接收消息")
                                             : QStringLiteral("拒收消息"));
}

void QChatWebView::RejectPicAndEmo()
{
    m_bRejectPic = !m_bRejectPic;
    m_pRejectPicAction->setText(m_bRejectPic ? QStringLiteral("接收图片和表情")
                                             : QStringLiteral("拒收图片和表情"));
}

void QChatWebView::contextMenuEvent(QContextMenuEvent* event)
{
    const QWebHitTestResult hit = page()->mainFrame()->hitTestContent(event->pos());
    if (hit.isNull()) {
        return;
    }
    const QString link = hit.linkUrl().toString();
    if (!link.isEmpty()) {
        if (link.contains(QLatin1String("userid"))) {
            bool ok = false;
            // Drops the seven characters of "userid:", so userid:8589934599 gives 8589934599. The
            // 64-bit conversion matters for ids of this size, and ok stays false when the rest is
            // not a number.
            const qint64 userId = link.mid(7).toLongLong(&ok);
            // The QPointer is null when no menu was set or the menu has since been destroyed; the
            // click then opens nothing.
            if (ok && m_pUserMenu) {
                // The target user is handed over before the menu pops up, so the menu already
                // belongs to him when it appears.
                m_pUserMenu->ShowRightMenu(userId);
                m_pUserMenu->popup(mapToGlobal(event->pos()));
            }
        }
        // A click on a link ends here in every case, so the chat menu does not open over a link.
        return;
    }
    // Worked out anew at each opening, because the selection changes between two right clicks.
    m_pCopyAction->setEnabled(!selectedText().isEmpty());
    m_pMenu->popup(mapToGlobal(event->pos()));
}
