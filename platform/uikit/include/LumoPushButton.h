#pragma once

#include "UiKitExport.h"

#include <QPushButton>
#include <QString>

// A push button drawn from a set of pictures named after one base: the base
// for the normal state, base + hover suffix while the pointer is over it and
// base + pressed suffix while the left button holds it down. The format
// names the pictures' type and extension ("PNG": ":/Button/btn_min.png" may
// also be given as ":/Button/btn_min").
class UIKIT_EXPORT LumoPushButton : public QPushButton
{
    Q_OBJECT

public:
    enum class ButtonState
    {
        Normal,
        Hover,
        Pressed
    };

    explicit LumoPushButton(QWidget* parent = nullptr);
    ~LumoPushButton() override;

    void setPicName(const QString& baseName, const QString& hoverSuffix,
                    const QString& pressedSuffix, const QString& format);

    ButtonState State() const { return m_state; }
    // The picture name of the current state (base plus suffix).
    QString CurrentPicture() const;
    QSize sizeHint() const override;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setState(ButtonState state);

    ButtonState m_state = ButtonState::Normal;
    QString m_baseName;
    QString m_hoverSuffix;
    QString m_pressedSuffix;
    QString m_format;
};

// A picture button with a second, special look: setPicName gives the base
// picture name and the suffix of the special picture (base + suffix), and
// while the special flag is set the special picture is drawn in every state.
// Otherwise the base picture is drawn, or base + "_hover" / base + "_pressed"
// when such pictures exist.
class UIKIT_EXPORT LumoPushButton5 : public QPushButton
{
    Q_OBJECT

public:
    explicit LumoPushButton5(QWidget* parent = nullptr);
    ~LumoPushButton5() override;

    void setPicName(const QString& baseName, const QString& specialSuffix);
    void SetSpecialFlag(bool special);
    bool SpecialFlag() const { return m_special; }

    // The picture name drawn now.
    QString CurrentPicture() const;
    QSize sizeHint() const override;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    LumoPushButton::ButtonState m_state = LumoPushButton::ButtonState::Normal;
    QString m_baseName;
    QString m_specialSuffix;
    bool m_special = false;
};
