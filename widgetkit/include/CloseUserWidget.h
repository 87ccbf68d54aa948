#pragma once

#include "DropShadowWidget.h"
#include "WidgetKitExport.h"

#include <QString>

#include <memory>

namespace Ui {
class CloseUserWidgetClass;
}

// Confirmation of putting a room user on the channel black list ("封入黑名单")
// with one of three reasons. The room window creates it for the action
// menu's black-list entry, passes the target with SetBeCloseUserInfo and
// shows it; OK sends the request through DataIntActGlobalSignal and closes.
// Closing only hides the dialog; its owner deletes it.
class WIDGETKIT_EXPORT CloseUserWidget : public DropShadowWidget
{
    Q_OBJECT

public:
    // The flags are not used: the dialog is always a frameless, stay-on-top
    // tool window.
    explicit CloseUserWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CloseUserWidget() override;

    // Applies the style sheet file at path (local 8-bit text); nothing when
    // it cannot be opened.
    void SetStyleSheet(QString path);
    void SetBeCloseUserInfo(quint64 id, QString name);

    quint64 BeCloseUserId() const { return m_nBeCloseUserId; }
    // The reason last sent.
    QString Reason() const { return m_strReason; }

public slots:
    void CloseWidget();
    void OkMessage();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Ui::CloseUserWidgetClass> ui;
    quint64 m_nBeCloseUserId = 0;
    QString m_strBeCloseUserName;
    QString m_strReason;
};
