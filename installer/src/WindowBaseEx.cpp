/*
 * Gives the installer's windows one shared skin archive and turns clicks on the skin's system
 * buttons, matched by control name, into close, maximize, minimize and restore commands. OnCreate
 * sets the archive before it hands over to the base class.
 */
#include "WindowBaseEx.h"

#include "UIControl.h"

#include <QFile>
#include <QWidget>
#include <QtDebug>

using namespace DuiLib;

const char CWindowBaseEx::kSkinResource[] = ":/ZIPRES/102";

QString CWindowBaseEx::GetWindowClassName() const
{
    return QStringLiteral("setup");
}

bool CWindowBaseEx::OnCreate()
{
    if (!CPaintManagerUI::HasResourceZip()) {
        QFile skin(QString::fromLatin1(kSkinResource));
        if (!skin.open(QIODevice::ReadOnly) || !CPaintManagerUI::SetResourceZip(skin.readAll())) {
            // Only logged: the base class's OnCreate still runs, and its result decides.
            qWarning() << "the skin archive cannot be read";
        }
    }
    return CWindowBase::OnCreate();
}

void CWindowBaseEx::Notify(TNotifyUI& msg)
{
    if (msg.sType != QLatin1String("click") || !msg.pSender) {
        return;
    }
    const QString name = msg.pSender->GetName();
    if (name == QLatin1String("sysBtn_close")) {
        Close(IDCLOSE);
    } else if (name == QLatin1String("sysBtn_max")) {
        // This button toggles: a maximized window is restored instead.
        SendSysCommand(GetHWND()->isMaximized() ? SysCommand::Restore : SysCommand::Maximize);
    } else if (name == QLatin1String("sysBtn_min")) {
        SendSysCommand(SysCommand::Minimize);
    } else if (name == QLatin1String("sysBtn_restore")) {
        SendSysCommand(SysCommand::Restore);
    }
}
