#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class NobleAndWardWidget;

namespace widgetkit {
namespace detail {

// What the noble page's script may call: CloseWidget and Recharge only. The
// page never sees the window itself (its other slots would let a page load
// any address or delete the window).
class NobleScriptBridge : public QObject
{
    Q_OBJECT

public:
    explicit NobleScriptBridge(NobleAndWardWidget* owner);

public slots:
    void CloseWidget();
    void Recharge(QString url);

private:
    QPointer<NobleAndWardWidget> m_owner;
};

// Whether an address is http or https.
bool isWebScheme(const QUrl& url);

} // namespace detail
} // namespace widgetkit
