#pragma once

#include "UiKitExport.h"

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QString>

// A push button drawn from pictures: one for the normal state, one while the
// pointer is over it and one while it is pressed (or selected). It can carry
// an icon and a caption drawn at given positions, and a companion widget that
// belongs to it:
// - a slip-out widget (setHaveSlipSubWidget) slides out of the button while
//   the pointer is over the button or the widget, its bottom-left corner on
//   the button's, and hides when the pointer has left both;
// - a pop-up widget (setHavePopSubWidget) is shown and placed by the owner;
//   while it is visible the button keeps its pressed look.
class UIKIT_EXPORT LumoPushButtonEx : public QPushButton
{
    Q_OBJECT

public:
    enum class ButtonState
    {
        Normal,
        Hover,
        Pressed
    };

    explicit LumoPushButtonEx(QWidget* parent = nullptr);
    ~LumoPushButtonEx() override;

    // Pictures of the normal, hovered and pressed states (file or resource
    // paths; ".png" may be left out). A state without a picture shows the
    // normal one.
    void setNorPic(const QString& picture);
    void setEntPic(const QString& picture);
    void setPrePic(const QString& picture);

    // An icon drawn with its top-left corner at pos (show false hides it).
    void SetIcon(bool show, const QString& icon, const QPoint& pos);
    // The caption, drawn with its baseline starting at pos (show false keeps
    // it without drawing it). It is also the button's text(). A button with
    // pictures or an icon draws no other text: the text its form gives it
    // stays the button's text() but is not drawn.
    void SetText(bool show, const QString& text, const QPoint& pos);
    // The caption last given to SetText (or the button's text before that).
    QString GetText() const;
    // The caption as drawn: a caption that runs past the button's right edge
    // ends with "…" a few pixels inside it (GetText() stays whole).
    QString ShownText() const;
    // Caption font size in pixels, bold or not.
    void SetFontSize(int pixelSize, bool bold);
    // Caption colours: normal, hovered or pressed ("active"), selected. An
    // invalid colour falls back to the normal one.
    void SetNormalFontColor(const QColor& color);
    void SetActiveFontColor(const QColor& color);
    void SetSelectedFontColor(const QColor& color);
    // A selected button keeps its pressed picture and selected caption colour.
    void SetSelectedState(bool selected);
    bool IsSelectedState() const { return m_selected; }
    // A style sheet text, or the path of a style sheet file (GBK text) whose
    // content becomes the style sheet.
    void SetStyleSheet(const QString& sheetOrPath);
    // Enables or disables the button and returns it to its normal look.
    void SetButtonEnable(bool enable);
    // Without the press effect a pressed button keeps its hover picture.
    void SetIsNeedPressEffect(bool need);

    void setHavePopSubWidget(bool have, QWidget* widget);
    void setHaveSlipSubWidget(bool have, QWidget* widget);

    // What the button paints now: its state, the picture path and the
    // caption colour (for owners and tests).
    ButtonState State() const { return m_state; }
    QString CurrentPicture() const;
    QColor CurrentFontColor() const;

    // A picture button without a caption of its own wants the size of its
    // normal picture: its form text, which it does not draw, sizes nothing.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The pointer entered or left the button.
    void mouseEnter();
    void mouseLeave();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setState(ButtonState state);
    void watch(QWidget* widget);
    void showSlipWidget();
    // Hides the slip-out widget unless the pointer is over it or the button.
    void hideSlipWidgetIfLeft();

    ButtonState m_state = ButtonState::Normal;
    QString m_normalPic;
    QString m_hoverPic;
    QString m_pressedPic;
    bool m_showIcon = false;
    QString m_icon;
    QPoint m_iconPos;
    bool m_showText = false;
    bool m_textSet = false;
    QString m_text;
    QPoint m_textPos;
    QColor m_normalFontColor;
    QColor m_activeFontColor;
    QColor m_selectedFontColor;
    bool m_selected = false;
    bool m_pressEffect = true;
    QPointer<QWidget> m_popWidget;
    QPointer<QWidget> m_slipWidget;
};
