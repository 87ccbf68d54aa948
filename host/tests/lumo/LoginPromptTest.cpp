// The login window's words for a refused login: one sentence for a person,
// never the service's answer code or its English wording beside them, and
// never the same words twice.

#include "LoginPrompt.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(LoginPromptTest, ARefusalReadsAsOneChineseSentenceWithoutTheCode)
{
    struct Case
    {
        int code;
        const char* serviceText;
        const char* shown;
    };
    const Case cases[] = {
        {lumo::kWrongCredentials, "wrong user name or password", "账号或密码错误，请重新输入"},
        {400, "bad login request", "登录失败，请稍后再试"},
        {1004, "登录失败", "登录失败，请稍后再试"},
        {500, "", "登录失败，请稍后再试"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QString shown = lumo::loginRefusalText(c.code, QString::fromUtf8(c.serviceText));
        EXPECT_EQ(shown.toStdString(), c.shown);
        EXPECT_FALSE(shown.contains(QRegularExpression(QStringLiteral("[0-9A-Za-z]"))));
    }
}
