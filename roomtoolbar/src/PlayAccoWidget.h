#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class PlayAccoWidgetClass;
}

// The accompaniment chooser that the tool bar's accompaniment button pops
// up: three choices side by side ("本地伴奏", "播放器", "当前伴奏").
//
// The chooser is presentation only: a choice reacts to the cursor and emits
// its clicked(), which nothing connects to. It plays nothing, asks for no
// file, posts nothing to the audio side, sends nothing and stores nothing.
class PlayAccoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PlayAccoWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~PlayAccoWidget() override;

    void InitAccomBtns();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Ui::PlayAccoWidgetClass> ui;
};
