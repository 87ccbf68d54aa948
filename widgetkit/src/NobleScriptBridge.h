#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class NobleAndWardWidget;

namespace widgetkit {
namespace detail {

// What the noble page's script may call: Recharge only. The page never sees
// the window itself (its slots would let a page load any address, close or
// delete the window).
class NobleScriptBridge : public QObject
{
    Q_OBJECT

public:
    explicit NobleScriptBridge(NobleAndWardWidget* owner);

public slots:
    void Recharge(QString url);

private:
    QPointer<NobleAndWardWidget> m_owner;
};

} // namespace detail
} // namespace widgetkit
