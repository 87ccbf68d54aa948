#pragma once

// Users of this header link Qt5::WebKitWidgets themselves: the other parts
// of the library do not need it.

#include "UiKitExport.h"

#include <QPointer>
#include <QStringList>
#include <QWebView>

// The web view of the common look: no context menu, no plug-ins, and a
// script bridge that a page gets only when it comes from one of the hosts
// the owner names. Pages from anywhere else (including pages reached by
// following links) never see the bridge object.
class UIKIT_EXPORT LumoWebView : public QWebView
{
    Q_OBJECT

public:
    explicit LumoWebView(QWidget* parent = nullptr);
    ~LumoWebView() override;

    // Exposes object to the page's scripts under name, for pages whose
    // address is http or https on one of allowedHosts (compared without
    // case). Not owned; a null object removes the bridge.
    void SetScriptObject(const QString& name, QObject* object, const QStringList& allowedHosts);
    // Whether a page address may see the bridge.
    bool MayUseScriptObject(const QUrl& page) const;

    // Paints no background of its own, so the window behind shows through
    // where the page is transparent.
    void SetTransparentBackground(bool transparent);

private:
    void exposeScriptObject();

    QString m_objectName;
    QPointer<QObject> m_object;
    QStringList m_allowedHosts;
};
