#pragma once

#include "FontFunList.h"
#include "GridWidgetPara.h"

#include <QWidget>

class FontBar;
class GridControl;
class QVBoxLayout;

// The pop-up panel: the font tool bar above the emoticon grid, in a frameless
// top-level window. It hides when another window becomes active.
class FontAndEmotion : public QWidget
{
    Q_OBJECT

public:
    FontAndEmotion(FontFunList funs, GridWidgetPara para, void* context);
    ~FontAndEmotion() override;

    FontBar* fontBar() const { return m_fontBar; }
    GridControl* grid() const { return m_grid; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void hideUnlessActive();

    void* m_context;
    QVBoxLayout* m_layout; // owned by the widget
    FontBar* m_fontBar;    // child
    GridControl* m_grid;   // child
};
