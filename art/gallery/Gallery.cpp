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
#include "GallerySample.h"
#include "GalleryWeb.h"
#include "GiftInfoTipUI.h"
#include "Hall.h"
#include "InstallUI.h"
#include "LumoUpdateEnquire.h"
#include "LumoUpdateProgress.h"
#include "LumoUpdatePush.h"
#include "LumoUpdateUptodate.h"
#include "MicOrderWidget.h"
#include "NobleAndWardWidget.h"
#include "PlayToolWidget.h"
#include "PlayView.h"
#include "PlayViewDetail.h"
#include "PromptContentNull.h"
#include "PromptWidget.h"
#include "Report.h"
#include "SceneAudienceWidget.h"
#include "Show.h"
#include "ShowDataManager.h"
#include "ShowPanelWidget.h"
#include "ShowToolBarWidget.h"
#include "TickOutChannelWidget.h"
#include "TipBox.h"
#include "UIControl.h"
#include "UIManager.h"
#include "UserRightClickMenu.h"
#include "WebApiSettings.h"
#include "WebApiTrust.h"
#include "giftarea/CGiftWebWidget.h"
#include "giftarea/GiftListWidget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMenu>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QWebView>

namespace {

// A loopback port where nothing listens: pictures and look-ups fail at once.
const char kNowhere[] = "127.0.0.1:9";

void keepOffTheNetwork(const GalleryWeb& web)
{
    WebApiSettings::Values values = WebApiSettings::defaults();
    values.webApiHost = web.isServing() ? web.host() : QString::fromLatin1(kNowhere);
    values.lookupHost = QString::fromLatin1(kNowhere);
    values.imageHost = QString::fromLatin1(kNowhere);
    WebApiSettings::apply(values);
}

// The room list of the service that wrote `settings` (its client settings
// file): the lobby's start page on the service's web host, whose authority
// the process trusts from then on. Empty when the file names no service.
QUrl serviceRoomList(const QString& settings)
{
    if (settings.isEmpty())
        return QUrl();
    QSettings file(settings, QSettings::IniFormat);
    const QString host =
        file.value(QStringLiteral("lobby/roomListHost"), file.value(QStringLiteral("webapi/host")))
            .toString()
            .trimmed();
    const QString authority = file.value(QStringLiteral("webapi/caFile")).toString().trimmed();
    if (host.isEmpty() || !WebApiTrust::setCaFile(authority))
        return QUrl();
    return QUrl(QStringLiteral("https://%1/index/roomlist").arg(host));
}

} // namespace

Gallery::Gallery(const QString& serviceSettings)
    : m_web(std::make_unique<GalleryWeb>()), m_files(std::make_unique<QTemporaryDir>())
{
    keepOffTheNetwork(*m_web);
    const QString files = m_files->isValid() ? m_files->path() : QString();
    gallery_sample::writeSampleFiles(files);
    gallery_sample::fillRoom(files);

    // The lobby and the room's parts.
    auto* hall = new Hall;
    // The room list as the lobby shows it: the service's own page.
    auto* page = hall->findChild<QWebView*>(QStringLiteral("m_hallWebView"));
    const QUrl roomList = serviceRoomList(serviceSettings);
    if (page) {
        if (roomList.isValid())
            page->load(roomList);
        else
            page->setHtml(QString());
    }
    add(QStringLiteral("lobby-hall"), hall);
    auto* room = new Show;
    room->resize(1560, 900);
    add(QStringLiteral("room-window"), room);
    auto* panel = new ShowPanelWidget;
    add(QStringLiteral("room-panel"), panel);
    add(QStringLiteral("room-toolbar"), new ShowToolBarWidget);
    auto* micline = new MicOrderWidget;
    micline->resize(270, 180);
    add(QStringLiteral("room-micline"), micline);
    add(QStringLiteral("room-audience"), new SceneAudienceWidget);
    add(QStringLiteral("room-carpark"), new CarPark);
    // The gift card as a hover over a gift shows it, with the catalogue's
    // texts as the room's gifts have them.
    auto* giftTip = new GiftInfoTipUI;
    giftTip->SetGiftNameAndPrice(gallery_sample::outside(QStringLiteral("浪漫玫瑰")),
                                 QStringLiteral("10"), QStringLiteral("100"));
    giftTip->SetGiftMark(
        gallery_sample::outside(QStringLiteral("送给喜欢的主播一束玫瑰，表达你的心意。")));
    giftTip->SetGiftNum(QStringLiteral("520"));
    giftTip->SetEffectLevel(QStringLiteral("2"));
    add(QStringLiteral("room-gifttip"), giftTip);
    add(QStringLiteral("room-playview"), new PlayView);
    // The anchor's tool strip along the bottom of her play window, offering
    // her to start her video and her preview.
    auto* playTool = new PlayToolWidget(nullptr);
    playTool->resize(480, 30);
    add(QStringLiteral("room-playtool"), playTool);
    // The gift picker as the room shows it: the gift bar of the room's
    // bottom band (its width, and its height at the room's least size),
    // filled from the room's catalogue.
    auto* giftPicker = new GiftListWidget;
    giftPicker->setFixedSize(140, 206);
    QFile panelSheet(QStringLiteral(":/GiftWeb/skin/ShowPanelWidget.qss"));
    if (panelSheet.open(QIODevice::ReadOnly))
        giftPicker->setStyleSheet(QString::fromUtf8(panelSheet.readAll()));
    add(QStringLiteral("room-giftpicker"), giftPicker);
    // The report dialog on its voice page (the play window's own report
    // dialog stays on its picture page).
    auto* voiceReport = new Report;
    voiceReport->slot_SelectMp3();
    add(QStringLiteral("dialog-report-voice"), voiceReport);

    auto* chat = new ChatWidget;
    chat->SetChatWidgetType(true);
    chat->resize(420, 320);
    add(QStringLiteral("chat-panel"), chat);
    auto* privateChat = new ChatWidget;
    privateChat->SetChatWidgetType(false);
    privateChat->resize(420, 200);
    // The private pane as it is with a partner chosen (the sample's second
    // viewer): his name in its bar.
    ShowDataManager::instance()->setPrivateChatUserId(30002);
    privateChat->SetPriChatUserName();
    add(QStringLiteral("chat-private"), privateChat);
    add(QStringLiteral("chat-input"), new ChatInfoEditWidget);

    auto* anchor = new AnchorInfoWidget;
    anchor->SetAnchorFullName(gallery_sample::outside(QStringLiteral("夏天的风")));
    anchor->UpdateAncLevPic(16);
    anchor->SetNumLabel(5210);
    add(QStringLiteral("card-anchor"), anchor);
    add(QStringLiteral("card-anchorteam"), new AnchorTeamWidget);
    auto* active = new ActiveUserInfoWidget;
    active->SetActUserName(gallery_sample::outside(QStringLiteral("南风知我意")));
    active->SetActUserSign(gallery_sample::outside(QStringLiteral("每晚八点准时开播")));
    add(QStringLiteral("card-activeuser"), active);

    // The shared dialogs and prompts.
    auto* tickOut = new TickOutChannelWidget;
    tickOut->SetUserName(gallery_sample::outside(QStringLiteral("游客8848")));
    add(QStringLiteral("dialog-tickout"), tickOut);
    auto* closeUser = new CloseUserWidget;
    closeUser->SetBeCloseUserInfo(10086, QStringLiteral("游客8848"));
    add(QStringLiteral("dialog-closeuser"), closeUser);
    add(QStringLiteral("dialog-freezeuser"), new FreezeUserWidget);
    add(QStringLiteral("dialog-enterroomwait"), new EnterRoomWaitWidget);
    auto* prompt = new PromptWidget;
    prompt->SetTitle(QStringLiteral("提示"));
    prompt->SetText(QStringLiteral("确定要离开房间吗？"));
    add(QStringLiteral("dialog-prompt"), prompt);
    add(QStringLiteral("prompt-contentnull"), new PromptContentNull);
    add(QStringLiteral("tip-anchorlevel"), new AncLevTipWidget);
    // The anchor's growth, as the room's answer fills it.
    auto* tipBox = new TipBox;
    tipBox->setLabsCount(3);
    tipBox->setLabPropertyAndValue(QStringLiteral("主播等级："), QStringLiteral("16级"), 1);
    tipBox->setLabPropertyAndValue(QStringLiteral("成长值："), QStringLiteral("52100"), 2);
    tipBox->setLabPropertyAndValue(QStringLiteral("距下一级："), QStringLiteral("7900"), 3);
    add(QStringLiteral("tip-box"), tipBox);
    add(QStringLiteral("dialog-nobleandward"), new NobleAndWardWidget);
    add(QStringLiteral("menu-user"), new UserRightClickMenu);

    // The update dialogs.
    add(QStringLiteral("update-enquire"), new LumoUpdateEnquire);
    add(QStringLiteral("update-push"), new LumoUpdatePush);
    add(QStringLiteral("update-uptodate"), new LumoUpdateUptodate);
    auto* downloading = new LumoUpdateProgress;
    downloading->setDownloadRange(100);
    downloading->setDownloadValue(0);
    add(QStringLiteral("update-progress"), downloading);
    auto* halfway = new LumoUpdateProgress;
    halfway->setDownloadRange(100);
    halfway->setDownloadValue(46);
    halfway->setUpdateNote(
        gallery_sample::outside(QStringLiteral("新版本：礼物特效全面升级，直播间更流畅。")));
    add(QStringLiteral("update-progress-halfway"), halfway);
    auto* installing = new LumoUpdateProgress;
    installing->setUpdateStep(100);
    installing->setUpdateNote(
        gallery_sample::outside(QStringLiteral("下载完成，正在安装新版本，请稍候……")));
    add(QStringLiteral("update-progress-done"), installing);
    // A downloaded package that no file handler of the desktop opens.
    auto* packageLeft = new LumoUpdateProgress;
    packageLeft->setDownloadRange(100);
    packageLeft->setDownloadValue(100);
    packageLeft->showPackageLocation(
        QStringLiteral("/home/judy/.local/share/Lumo/downloads/Lumo-1.0.3.5.tar.gz"));
    add(QStringLiteral("update-package-location"), packageLeft);

    addInstaller();

    // The lists arrive once the windows are up, as they do from the service.
    gallery_sample::announceRoom();
    // Each audience list (the gallery has several, the client one) gets
    // every user: the data library marks a user as placed in the first.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* audience = qobject_cast<SceneAudienceWidget*>(widget)) {
            gallery_sample::forgetPlacedUsers();
            audience->slot_UpdateOnlineUserInfo(0);
        }
    }
    // Every noble and guard window (the dialog and those the gift area and
    // the anchor card keep) shows the service's page, as once opened.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* noble = qobject_cast<NobleAndWardWidget*>(widget);
        if (noble && m_web->isServing())
            noble->Slot_lick(m_web->noblePage());
    }
    showReportEvidence(files);
    gallery_sample::writePublicChat(chat);
    gallery_sample::writePrivateChat(privateChat);
    // The room window's own panels, as a room shows them once entered.
    for (QWidget* holder : {static_cast<QWidget*>(room), static_cast<QWidget*>(panel)}) {
        for (CGiftWebWidget* gifts : holder->findChildren<CGiftWebWidget*>())
            gallery_sample::writeGiftMessages(gifts);
    }
    if (auto* roomChat = room->findChild<ChatWidget*>(QStringLiteral("m_publicChatWidget")))
        gallery_sample::writePublicChat(roomChat);
    if (auto* roomAnchor =
            room->findChild<AnchorInfoWidget*>(QStringLiteral("m_anchorInfoWidget"))) {
        roomAnchor->SetAnchorFullName(gallery_sample::outside(QStringLiteral("夏天的风")));
        roomAnchor->UpdateAncLevPic(16);
        roomAnchor->SetNumLabel(5210);
        roomAnchor->show();
    }
    if (auto* roomUser =
            room->findChild<ActiveUserInfoWidget*>(QStringLiteral("m_activeUserInfoWidget"))) {
        roomUser->SetActUserName(gallery_sample::outside(QStringLiteral("小鹿乱撞")));
        roomUser->SetActUserSign(gallery_sample::outside(QStringLiteral("今天也要开心鸭")));
    }
}

Gallery::~Gallery()
{
    // The installer's windows go first: they may refer to nothing else here.
    m_installers.clear();
}

void Gallery::add(const QString& name, QWidget* widget)
{
    m_owned.emplace_back(widget);
    m_windows.push_back({name, widget});
}

// Every report dialog lists the sample evidence, as once the viewer asked to
// report the players. The dialogs read it from the application folder, which
// points at the sample files for as long as they load it; the folder's skin
// (the dialogs' check marks) is the application's own.
void Gallery::showReportEvidence(const QString& files)
{
    if (files.isEmpty())
        return;
    const QString application = playview::detail::applicationFolder();
    QFile::link(QDir(application).filePath(QStringLiteral("skin")),
                QDir(files).filePath(QStringLiteral("skin")));
    playview::detail::setApplicationFolder(files);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* report = qobject_cast<Report*>(widget)) {
            report->LoadPicture();
            report->LoadVoice();
        }
    }
    playview::detail::setApplicationFolder(application);
}

// The installer's window on each of its pages (choosing the folder,
// unpacking, done), from the skin archive built into the installer's
// objects. The pages are shown as the installer shows them, without
// installing anything.
void Gallery::addInstaller()
{
    DuiLib::CPaintManagerUI::SetResourcePath(QStringLiteral("Default/"));
    DuiLib::CPaintManagerUI::SetLayoutPath(QStringLiteral("Layout/"));
    const char* const names[] = {"installer-setup", "installer-unpacking", "installer-finished"};
    for (int page = 1; page <= 3; ++page) {
        auto installer = std::make_unique<CInstallUI>();
        if (!installer->Create(nullptr, QStringLiteral("Lumo"), DuiLib::WindowStyle::Popup))
            continue;
        DuiLib::CPaintManagerUI& manager = installer->GetPaintManager();
        for (int other = 1; other <= 3; ++other) {
            if (DuiLib::CControlUI* control =
                    manager.FindControl(QStringLiteral("page%1").arg(other)))
                control->SetVisible(other == page);
        }
        if (page == 2) {
            if (auto* progress = dynamic_cast<DuiLib::CProgressUI*>(
                    manager.FindControl(QStringLiteral("installProgress"))))
                progress->SetValue(62);
            if (DuiLib::CControlUI* state = manager.FindControl(QStringLiteral("installStateInfo")))
                state->SetText(QStringLiteral("正在释放..skin/gift/rocket.gif"));
        }
        m_windows.push_back({QString::fromLatin1(names[page - 1]), installer->GetHWND()});
        m_installers.push_back(std::move(installer));
    }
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
    // The dialogs and pop-ups the windows made for themselves; of one kind
    // (every gift cell has its tip, every panel its prompts) the first few.
    constexpr int kSameKind = 3;
    QHash<QString, int> kinds;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Windows that are never shown: a bare widget that only lends its
        // native window to the media engine (mixer, group chat), and the
        // audio/video core, a widget only to receive its events.
        const bool handleOnly = (widget->metaObject() == &QWidget::staticMetaObject ||
                                 widget->inherits("AV_ControlInterface")) &&
                                widget->findChildren<QWidget*>().isEmpty();
        if (seen.contains(widget) || qobject_cast<QMenu*>(widget) ||
            widget->inherits("QComboBoxPrivateContainer") || widget->inherits("QTipLabel") ||
            widget->size().isEmpty() || handleOnly) {
            continue;
        }
        QString base = QStringLiteral("popup-") +
                       QString::fromLatin1(widget->metaObject()->className()).toLower();
        base.replace(QStringLiteral("::"), QStringLiteral("-"));
        if (++kinds[base] > kSameKind)
            continue;
        QString name = base;
        for (int i = 2; names.contains(name); ++i)
            name = base + QLatin1Char('-') + QString::number(i);
        names.insert(name);
        seen.insert(widget);
        result.push_back({name, widget});
    }
    return result;
}
