#pragma once

#include "DownLoadProgressInterface.h"
#include "UpgraderExport.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class LumoUpdateProgress;
}

// Shows the steps of an update and the progress of a package download. Its
// operations may be called from any thread: called away from the GUI thread,
// they hand their widget work to it and return at once.
class UPGRADER_EXPORT LumoUpdateProgress : public QWidget, public DownLoadProgressInterface
{
    Q_OBJECT

public:
    explicit LumoUpdateProgress(QWidget* parent = nullptr);
    ~LumoUpdateProgress() override;

    void setDownloadRange(int total) override;
    void setDownloadValue(int received) override;
    void showProgress() override;
    void hideProgress() override;

    void setUpdateStep(int percent);
    void setUpdateNote(const QString& note);
    // Shows the dialog with `reason` as its progress text: an update that
    // was refused, told where the user looks for it.
    void showFailure(const QString& reason);
    // Shows the dialog with the place of a downloaded package that could
    // not be opened, for the user to open it by hand (the path can be
    // selected and copied).
    void showPackageLocation(const QString& package);
    static QString PackageNotOpenedText();
    // The progress text at 100 %: of the incremental road, whose files are
    // then staged and handed to the update program (they are put in place
    // when the client is closed), and of a package download.
    static QString HandedOverText();
    static QString DownloadedText();
    static QString PackageLocationText(const QString& package);

signals:
    void updateProgress(int value);
    void updateProgressLabel(QString text);

public slots:
    void openLiveUrl();

protected:
    // The first show places the dialog in the middle of the screen.
    void showEvent(QShowEvent* event) override;

private:
    void onGui(std::function<void()> work);

    bool m_placed = false;
    std::unique_ptr<Ui::LumoUpdateProgress> ui;
};
