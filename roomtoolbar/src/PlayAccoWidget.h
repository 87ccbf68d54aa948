#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class PlayAccoWidgetClass;
}

// The accompaniment chooser that the tool bar's accompaniment button pops
// up: three choices side by side ("本地伴奏", "播放器", "当前伴奏").
//
// The chooser plays nothing, posts nothing to the audio side, sends nothing
// and stores nothing. The local choice asks for an accompaniment file and
// keeps the chosen path for as long as the chooser lives.
class PlayAccoWidget : public QWidget
{
    Q_OBJECT

public:
    // Asks the user for a file; an empty result means "cancelled".
    using FileChooser = std::function<QString(QWidget* parent)>;

    explicit PlayAccoWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~PlayAccoWidget() override;

    void InitAccomBtns();

    // Replaces the file dialog (tests give their own).
    void SetFileChooser(FileChooser chooser);
    // The accompaniment file last chosen; empty before the first choice.
    QString LocalAccompanimentFile() const { return m_localFile; }

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void chooseLocalFile();

    std::unique_ptr<Ui::PlayAccoWidgetClass> ui;
    FileChooser m_fileChooser;
    QString m_localFile;
};
