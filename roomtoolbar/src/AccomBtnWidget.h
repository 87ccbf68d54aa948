#pragma once

#include <QColor>
#include <QMargins>
#include <QWidget>

#include <memory>
#include <optional>

namespace Ui {
class AccomBtnWidgetClass;
}

// One choice of the accompaniment chooser: a picture over a text (and, for
// the player, a small menu button). It follows the cursor with a hover look,
// moves its content one pixel while pressed and emits clicked() on every
// release.
class AccomBtnWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AccomBtnWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~AccomBtnWidget() override;

    void SetPic(const QString& picture);
    void SetText(const QString& text);
    void SetMenuBtnVisible(bool visible);
    // An invalid colour keeps the old one.
    void SetNormalColor(const QColor& color);
    void SetHoverColor(const QColor& color);

    QString Text() const;
    bool IsMenuBtnShown() const;
    bool IsHoverLook() const { return m_bHover; }
    bool IsNormalLook() const { return m_bNormal; }
    QColor NormalColor() const { return m_normalColor; }
    QColor HoverColor() const { return m_hoverColor; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Ui::AccomBtnWidgetClass> ui;
    bool m_bNormal = true;
    bool m_bHover = false;
    QColor m_normalColor;
    QColor m_hoverColor;
    // The margins before the press; restored at the release.
    std::optional<QMargins> m_marginsBeforePress;
};
