/*
 * Logs every refusal's code and service text, then picks the user's sentence by code alone.
 */
#include "LoginPrompt.h"

#include "HttpDownLoadMgr.h"

#include <QCoreApplication>

namespace lumo {

QString loginRefusalText(int code, const QString& serviceText)
{
    // The service text is filled in last, so a "%1" inside it stays literal.
    HttpDownLoadMgr::instance()->PrintLog(
        QStringLiteral("login refused: code %1, %2").arg(code).arg(serviceText),
        QStringLiteral("loginprompt"), QString::number(__LINE__), QStringLiteral("./log"),
        QStringLiteral("Login.txt"));
    // 401 blames the input; any other code, say 500, falls through.
    if (code == kWrongCredentials)
        return QCoreApplication::translate("LumoApp", "账号或密码错误，请重新输入");
    return QCoreApplication::translate("LumoApp", "登录失败，请稍后再试");
}

} // namespace lumo
