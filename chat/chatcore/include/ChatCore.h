#pragma once

#include "ChatCoreExport.h"
#include "FontFunList.h"
#include "GridWidgetPara.h"

class QWidget;

// The class named after the library. It holds nothing and does nothing; the
// library's work is done by FontandEmotionUI, RichTextEdit, WebKitWidget,
// GridControl and ExpressionLable. Kept because callers construct it.
class CHATCORE_EXPORT ChatCore
{
public:
    ChatCore(FontFunList funs, GridWidgetPara para, QWidget* parent = nullptr);
    ChatCore(const ChatCore& other);
    ChatCore& operator=(const ChatCore& other);
    ~ChatCore();
};
