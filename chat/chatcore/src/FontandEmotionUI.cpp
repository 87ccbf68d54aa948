#include "FontandEmotionUI.h"

#include "FontAndEmotion.h"

namespace {

// The panel may be destroyed from inside one of its own callbacks (an owner
// that drops its facade when an emoticon is picked), so it goes through the
// event loop instead of being deleted under its own event handler.
void releasePanel(FontAndEmotion* panel)
{
    panel->hide();
    panel->deleteLater();
}

} // namespace

FontandEmotionUI::FontandEmotionUI(FontFunList funs, GridWidgetPara para, void* context,
                                   QWidget* /*parent*/)
    : m_panel(new FontAndEmotion(funs, para, context), releasePanel), m_context(context)
{}

FontandEmotionUI::FontandEmotionUI(const FontandEmotionUI& other) = default;
FontandEmotionUI& FontandEmotionUI::operator=(const FontandEmotionUI& other) = default;
FontandEmotionUI::~FontandEmotionUI() = default;

void FontandEmotionUI::show()
{
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
    m_panel->setFocus(Qt::OtherFocusReason);
}

void FontandEmotionUI::hide()
{
    m_panel->hide();
}

void FontandEmotionUI::SetPosition(QPoint p)
{
    m_panel->move(p.x(), p.y() - 200);
}

bool FontandEmotionUI::FontAndEmotionIsShow() const
{
    return m_panel->isVisible();
}

int FontandEmotionUI::FontAndEmotionWidth() const
{
    return m_panel->width();
}
