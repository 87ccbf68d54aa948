#pragma once

#include <QString>

namespace lumo {

// The words the login window shows when the service refuses a login: one
// sentence for a person, in Chinese, without the service's answer code or
// its own (English) wording, which go to the login log instead.
QString loginRefusalText(int code, const QString& serviceText);

// The access server's answer code for a wrong name or password.
constexpr int kWrongCredentials = 401;

} // namespace lumo
