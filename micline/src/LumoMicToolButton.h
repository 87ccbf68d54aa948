#pragma once

#include <QPointer>
#include <QString>
#include <QToolButton>

// The small picture button of the microphone panel's top row. It draws one
// of five pictures in place of the style's look, chosen by the mouse state
// and by whether a watched pop-up (the button's menu) is shown, and takes the
// size of the picture it draws (a missing picture: 0 x 0). The size is taken
// when the picture changes, never while painting, and not while the button
// is held down: a press and its release land on the same geometry.
class LumoMicToolButton : public QToolButton
{
    Q_OBJECT

public:
    enum MouseState
    {
        StateNormal = 0,
        StateHover = 1,
        StatePressed = 2
    };

    explicit LumoMicToolButton(QWidget* parent = nullptr);
    ~LumoMicToolButton() override;

    void SetNormalPic(const QString& picture);
    void SetHoverPic(const QString& picture);
    void SetHoverShownPic(const QString& picture);
    void SetPressShownPic(const QString& picture);
    void SetPressPic(const QString& picture);
    // The watched widget (not owned).
    void SetPopupWidget(QWidget* widget);

    int State() const { return m_nState; }
    // The picture the next paint draws.
    QString CurrentPicture() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Fixes the size to the current picture's, unless a press is under way.
    void takePictureSize();

    int m_nState = StateNormal;
    QString m_strNormalPic;
    QString m_strHoverPic;
    QString m_strHoverShownPic;
    QString m_strPressShownPic;
    QString m_strPressPic;
    QPointer<QWidget> m_pPopupWidget;
};
