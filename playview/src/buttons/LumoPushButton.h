#pragma once

// The play window library's own painted buttons (not the common widget
// library's class of the same name, hence the namespace):
// - LumoPushButton: a picture button with a normal, a hover and a pressed
//   picture and an optional caption drawn over the picture;
// - AVButton: a LumoPushButton with its own caption (the tool overlay);
// - PushButtonReport: a text-only tab with a selected look (blue text and an
//   underline), for the report dialog's two evidence tabs.

#include "PlayViewExport.h"

#include <QPushButton>
#include <QString>

namespace playview {

class LumoPushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit LumoPushButton(QWidget* parent = nullptr);
    ~LumoPushButton() override;

    // Normal picture `path`, hover path + hoverSuffix, pressed path +
    // pressedSuffix, read as `format` (at most nine characters). With auto
    // size the button takes the size of the normal picture (0 x 0 when it
    // cannot be read).
    void SetPicture(QString path, QString hoverSuffix, QString pressedSuffix, const char* format);
    void SetAutoSize(bool autoSize);
    // True: the size of the normal picture; false: 0 x 0.
    void ShowPicture(bool show);
    // The caption; no repaint.
    void SetText(QString text);

    int State() const { return m_nState; }
    QString NormalPicture() const { return m_normalPicture; }
    QString HoverPicture() const { return m_hoverPicture; }
    QString PressedPicture() const { return m_pressedPicture; }
    QString Format() const { return QString::fromLatin1(m_format); }
    QString Caption() const { return m_caption; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // The pen the captions are drawn with.
    static QPen captionPen();

private:
    int m_nState = 0; // 0 normal, 1 hover, 2 pressed
    bool m_bPressed = false;
    QString m_normalPicture;
    QString m_pressedPicture;
    QString m_hoverPicture;
    char m_format[10] = {};
    bool m_bAutoSize = true;
    QString m_caption;
};

class AVButton : public LumoPushButton
{
    Q_OBJECT

public:
    explicit AVButton(QWidget* parent = nullptr);
    ~AVButton() override;

    // Own caption and the base caption, then a repaint.
    void SetText(QString text);
    QString Text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

class PushButtonReport : public QPushButton
{
    Q_OBJECT

public:
    explicit PushButtonReport(QWidget* parent = nullptr);
    ~PushButtonReport() override;

    // Neither repaints; the owner repaints after changing them.
    void SetText(QString text);
    void SetSelected(bool selected);
    QString Text() const { return m_text; }
    bool IsSelected() const { return m_bSelected; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    bool m_bSelected = false;
};

} // namespace playview
