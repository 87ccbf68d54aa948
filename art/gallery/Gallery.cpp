#include "Gallery.h"

#include "ActiveUserInfoWidget.h"
#include "AncLevTipWidget.h"
#include "AnchorInfoWidget.h"
#include "AnchorTeamWidget.h"
#include "CarPark.h"
#include "ChatInfoEditWidget.h"
#include "ChatWidget.h"
#include "CloseUserWidget.h"
#include "EnterRoomWaitWidget.h"
#include "FreezeUserWidget.h"
#include "GiftInfoTipUI.h"
#include "Hall.h"
#include "InstallUI.h"
#include "LumoUpdateEnquire.h"
#include "LumoUpdateProgress.h"
#include "LumoUpdatePush.h"
#include "LumoUpdateUptodate.h"
#include "MicOrderWidget.h"
#include "NobleAndWardWidget.h"
#include "PlayView.h"
#include "PromptContentNull.h"
#include "PromptWidget.h"
#include "SceneAudienceWidget.h"
#include "ShowPanelWidget.h"
#include "ShowToolBarWidget.h"
#include "TickOutChannelWidget.h"
#include "TipBox.h"
#include "UIManager.h"
#include "UserRightClickMenu.h"
#include "WebApiSettings.h"

#include <QApplication>
#include <QMenu>
#include <QSet>

namespace {

// A loopback port where nothing listens: pages and pictures fail at once.
const char kNowhere[] = "127.0.0.1:9";

void keepOffTheNetwork()
{
    WebApiSettings::Values values = WebApiSettings::defaults();
    values.webApiHost = QString::fromLatin1(kNowhere);
    values.lookupHost = QString::fromLatin1(kNowhere);
    values.imageHost = QString::fromLatin1(kNowhere);
    WebApiSettings::apply(values);
}

} // namespace

Gallery::Gallery()
{
    keepOffTheNetwork();

    // The lobby and the room's parts.
    add(QStringLiteral("lobby-hall"), new Hall);
    add(QStringLiteral("room-panel"), new ShowPanelWidget);
    add(QStringLiteral("room-toolbar"), new ShowToolBarWidget);
    add(QStringLiteral("room-micline"), new MicOrderWidget);
    add(QStringLiteral("room-audience"), new SceneAudienceWidget);
    add(QStringLiteral("room-carpark"), new CarPark);
    add(QStringLiteral("room-gifttip"), new GiftInfoTipUI);
    add(QStringLiteral("room-playview"), new PlayView);

    auto* chat = new ChatWidget;
    chat->SetChatWidgetType(true);
    add(QStringLiteral("chat-panel"), chat);
    add(QStringLiteral("chat-input"), new ChatInfoEditWidget);

    auto* anchor = new AnchorInfoWidget;
    anchor->SetAnchorFullName(QStringLiteral("主播Carol"));
    anchor->UpdateAncLevPic(16);
    anchor->SetNumLabel(1001);
    add(QStringLiteral("card-anchor"), anchor);
    add(QStringLiteral("card-anchorteam"), new AnchorTeamWidget);
    auto* active = new ActiveUserInfoWidget;
    active->SetActUserName(QStringLiteral("Alice"));
    active->SetActUserSign(QStringLiteral("每晚八点准时开播"));
    add(QStringLiteral("card-activeuser"), active);

    // The shared dialogs and prompts.
    auto* tickOut = new TickOutChannelWidget;
    tickOut->SetUserName(QStringLiteral("Dave"));
    add(QStringLiteral("dialog-tickout"), tickOut);
    add(QStringLiteral("dialog-closeuser"), new CloseUserWidget);
    add(QStringLiteral("dialog-freezeuser"), new FreezeUserWidget);
    add(QStringLiteral("dialog-enterroomwait"), new EnterRoomWaitWidget);
    auto* prompt = new PromptWidget;
    prompt->SetTitle(QStringLiteral("提示"));
    prompt->SetText(QStringLiteral("确定要离开房间吗？"));
    add(QStringLiteral("dialog-prompt"), prompt);
    add(QStringLiteral("prompt-contentnull"), new PromptContentNull);
    add(QStringLiteral("tip-anchorlevel"), new AncLevTipWidget);
    add(QStringLiteral("tip-box"), new TipBox);
    add(QStringLiteral("dialog-nobleandward"), new NobleAndWardWidget);
    add(QStringLiteral("menu-user"), new UserRightClickMenu);

    // The update dialogs.
    add(QStringLiteral("update-enquire"), new LumoUpdateEnquire);
    add(QStringLiteral("update-push"), new LumoUpdatePush);
    add(QStringLiteral("update-uptodate"), new LumoUpdateUptodate);
    add(QStringLiteral("update-progress"), new LumoUpdateProgress);

    addInstaller();
}

Gallery::~Gallery()
{
    // The installer's window goes first: it may refer to nothing else here.
    m_installer.reset();
}

void Gallery::add(const QString& name, QWidget* widget)
{
    m_owned.emplace_back(widget);
    m_windows.push_back({name, widget});
}

// The installer's window, on its first page, from the skin archive built
// into the installer's objects.
void Gallery::addInstaller()
{
    DuiLib::CPaintManagerUI::SetResourcePath(QStringLiteral("Default/"));
    DuiLib::CPaintManagerUI::SetLayoutPath(QStringLiteral("Layout/"));
    m_installer = std::make_unique<CInstallUI>();
    if (m_installer->Create(nullptr, QStringLiteral("LumoSetup"), DuiLib::WindowStyle::Popup))
        m_windows.push_back({QStringLiteral("installer-setup"), m_installer->GetHWND()});
}

std::vector<Gallery::Window> Gallery::windows() const
{
    std::vector<Window> result;
    QSet<QWidget*> seen;
    QSet<QString> names;
    for (const Window& window : m_windows) {
        result.push_back(window);
        seen.insert(window.widget);
        names.insert(window.name);
    }
    // The dialogs and pop-ups the windows made for themselves.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (seen.contains(widget) || qobject_cast<QMenu*>(widget) ||
            widget->inherits("QComboBoxPrivateContainer") || widget->inherits("QTipLabel") ||
            widget->size().isEmpty()) {
            continue;
        }
        QString base = QStringLiteral("popup-") +
                       QString::fromLatin1(widget->metaObject()->className()).toLower();
        base.replace(QStringLiteral("::"), QStringLiteral("-"));
        QString name = base;
        for (int i = 2; names.contains(name); ++i)
            name = base + QLatin1Char('-') + QString::number(i);
        names.insert(name);
        seen.insert(widget);
        result.push_back({name, widget});
    }
    return result;
}
