#pragma once

#include "LumoLabelTip.h"

#include <QString>
#include <QToolButton>
#include <QWidget>

// The lobby's title bar: a double click maximises or restores the window, a
// resize asks for the pill and search box to be placed again.
class TitleWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TitleWidget(QWidget* parent = nullptr);

signals:
    void sigMaxWindow();
    void UpdateChannelInfoPos();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// The more button: draws only the picture of its state (normal, hover,
// pressed) and takes the picture's size.
class LumoMoreToolButton : public QToolButton
{
    Q_OBJECT

public:
    explicit LumoMoreToolButton(QWidget* parent = nullptr);

    void setNorPic(const QString& picture) { m_norPic = picture; }
    void setEntPic(const QString& picture) { m_entPic = picture; }
    void setPrePic(const QString& picture) { m_prePic = picture; }
    int State() const { return m_state; }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_state = 0; // 0 normal, 1 hover, 2 pressed
    QString m_norPic;
    QString m_entPic;
    QString m_prePic;
};

// A sub-category label of the category bar: a LumoLabelTip that reports a
// click (a left-button release inside it).
class SubClassLabel : public LumoLabelTip
{
    Q_OBJECT

public:
    explicit SubClassLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
