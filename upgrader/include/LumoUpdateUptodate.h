#pragma once

#include "BaseWidget.h"
#include "UpgraderExport.h"

#include <memory>

namespace Ui {
class LumoUpdateUptodate;
}

// Tells the user that the installed client is the latest version, or
// (with setMessage) how the latest update ended.
class UPGRADER_EXPORT LumoUpdateUptodate : public BaseWidget
{
    Q_OBJECT

public:
    explicit LumoUpdateUptodate(QWidget* parent = nullptr);
    ~LumoUpdateUptodate() override;

    // Replaces the dialog's sentence; a longer one wraps onto two lines.
    void setMessage(const QString& text);

signals:
    // The dialog was closed (by either of its buttons or its window) and
    // is off the screen.
    void dismissed();

protected:
    void hideEvent(QHideEvent* event) override;

private slots:
    void on_pBtn_close_clicked();
    void on_pushButton_clicked();

private:
    std::unique_ptr<Ui::LumoUpdateUptodate> ui;
};
