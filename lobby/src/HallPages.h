#pragma once

#include <QWebView>
#include <QWidget>

#include <memory>

class QMovie;
namespace Ui {
class QWaitWidget;
}

// The lobby page's web view: every clicked link is handed to the lobby window
// (linkClicked) instead of being followed, pages scroll only vertically and
// there is no context menu.
class QHallWebView : public QWebView
{
    Q_OBJECT

public:
    explicit QHallWebView(QWidget* parent = nullptr);
    ~QHallWebView() override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// The waiting page: a black field with the waiting animation in its middle.
class QWaitWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QWaitWidget(QWidget* parent = nullptr);
    ~QWaitWidget() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Ui::QWaitWidget> ui;
    QMovie* m_movie = nullptr; // child of the widget
};
