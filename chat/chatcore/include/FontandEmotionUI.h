#pragma once

#include "ChatCoreExport.h"
#include "FontFunList.h"
#include "GridWidgetPara.h"

#include <QPoint>

#include <memory>

class FontAndEmotion;
class QWidget;

// The pop-up font and emoticon panel as a chat window uses it. The panel never
// touches the caller's editor: every choice goes to the callbacks of
// FontFunList and GridWidgetPara with the context pointer given here.
//
// Copies share one panel; the panel is destroyed with the last copy.
class CHATCORE_EXPORT FontandEmotionUI
{
public:
    // The parent is not used: the panel is a top-level window. It starts hidden.
    FontandEmotionUI(FontFunList funs, GridWidgetPara para, void* context,
                     QWidget* parent = nullptr);
    FontandEmotionUI(const FontandEmotionUI& other);
    FontandEmotionUI& operator=(const FontandEmotionUI& other);
    ~FontandEmotionUI();

    // Shows the panel and gives it the keyboard focus.
    void show();
    void hide();
    // Puts the panel's top-left corner at (p.x, p.y - 200): it opens above p.
    void SetPosition(QPoint p);
    bool FontAndEmotionIsShow() const;
    int FontAndEmotionWidth() const;

private:
    std::shared_ptr<FontAndEmotion> m_panel;
    void* m_context;
};
