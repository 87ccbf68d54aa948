#pragma once

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <memory>

namespace Ui {
class TryMicWgt;
}

// The microphone test wizard: a small frameless window that walks the user
// through four pages (first test, success, second test, failure) driven
// only by the answers "听到声音" and "未听到声音". It measures, plays, sends
// and stores nothing. Closing hides it without resetting it.
class TryMicWgt : public QWidget
{
    Q_OBJECT

public:
    enum Page
    {
        FirstTest = 0,
        Success = 1,
        SecondTest = 2,
        Failure = 3
    };

    explicit TryMicWgt(QWidget* parent = nullptr);
    ~TryMicWgt() override;

    int CurrentPage() const;
    QColor TopColor() const { return m_topColor; }
    // The colour the title strip was last painted with (invalid before the
    // first paint).
    QColor PaintedTopColor() const { return m_paintedTopColor; }
    bool IsDragging() const { return m_bDrag; }

public slots:
    void slot_OK_clicked();
    void slot_Cancel_clicked();
    void setTopColor(QColor color);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showSingleDoneButton(QWidget* keep, QWidget* hide);

    bool m_bDrag = false;
    QPoint m_dragOffset;
    QColor m_topColor;
    std::unique_ptr<Ui::TryMicWgt> ui;
    QColor m_paintedTopColor;
    QSize m_maskSize;
};
