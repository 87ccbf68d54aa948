#pragma once

#include "DropShadowWidget.h"
#include "WidgetKitExport.h"

#include <QString>
#include <QUrl>

#include <memory>

class LumoWebView;

namespace Ui {
class NobleAndWardWidget;
}

namespace widgetkit {
namespace detail {
class NobleScriptBridge;
}
} // namespace widgetkit

// The window "贵族与守护者" (nobles and guardians): a fixed-size frame around a
// web view in which the service's page about buying noble ranks and
// guardianships is shown. The owner loads the page into m_webView and shows
// the window; closing only hides it.
//
// Links clicked in the page load in the same view (http and https only; the
// view follows no other scheme). Pages of the service's own web host get the
// script object "NobleAndWardWidget" with two calls: CloseWidget() and
// Recharge(url), which opens a recharge page of that host in the system's
// web browser. The service's web host is the web API host of WebApiSettings,
// host and port exactly, over https; the check is made again for every
// document the view commits, redirects included.
class WIDGETKIT_EXPORT NobleAndWardWidget : public DropShadowWidget
{
    Q_OBJECT

public:
    explicit NobleAndWardWidget(QWidget* parent = nullptr);
    ~NobleAndWardWidget() override;

    // Whether an address is an https page of the service's web host (same
    // host, same port).
    static bool IsServicePage(const QUrl& url);

    // The form's web view, into which the owner loads the page.
    LumoWebView* m_webView = nullptr;

public slots:
    void CloseWidget();
    // Offers the script object to the page being loaded (service pages only).
    void SlotWebFrameAddJsObject();
    void Slot_lick(QUrl url);
    // Opens url in the system's web browser when it is a page of the
    // service's web host; ignores anything else.
    void Recharge(QString url);

private:
    std::unique_ptr<Ui::NobleAndWardWidget> ui;
    widgetkit::detail::NobleScriptBridge* m_pBridge = nullptr; // child of this window
};
