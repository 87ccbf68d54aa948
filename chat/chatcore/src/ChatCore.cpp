/*
 * The constructor ignores its arguments; copying, assignment and destruction use the language
 * defaults.
 */
#include "ChatCore.h"

ChatCore::ChatCore(FontFunList, GridWidgetPara, QWidget*) {}
ChatCore::ChatCore(const ChatCore&) = default;
ChatCore& ChatCore::operator=(const ChatCore&) = default;
ChatCore::~ChatCore() = default;
