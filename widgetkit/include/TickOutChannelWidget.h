#pragma once

#include "DropShadowWidget.h"
#include "WidgetKitExport.h"

#include <QString>

#include <memory>

namespace Ui {
class TickOutChannelWidgetClass;
}

// Confirmation of kicking a room user out of the channel ("踢出频道"): bars
// re-entry for a number of minutes, with a reason typed by the manager. OK
// sends the kick request through DataIntActGlobalSignal and closes. Closing
// only hides the dialog; its owner deletes it.
class WIDGETKIT_EXPORT TickOutChannelWidget : public DropShadowWidget
{
    Q_OBJECT

public:
    // The flags are not used: the dialog is always a frameless, stay-on-top
    // tool window.
    explicit TickOutChannelWidget(QWidget* parent = nullptr,
                                  Qt::WindowFlags flags = Qt::WindowFlags());
    ~TickOutChannelWidget() override;

    void SetStyleSheet(QString path);
    void SetBeTickOutUserId(qint64 id);
    void SetUserName(QString name);

    qint64 BeTickOutUserId() const { return m_nBeTickOutUserId; }

public slots:
    void CloseWidget();
    void OkMessage();

private:
    std::unique_ptr<Ui::TickOutChannelWidgetClass> ui;
    qint64 m_nBeTickOutUserId = 0;
};
