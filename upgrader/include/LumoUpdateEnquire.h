#pragma once

#include "BaseWidget.h"
#include "UpgraderExport.h"

#include <memory>

namespace Ui {
class LumoUpdateEnquire;
}

// Offers an optional update: update now (starts the incremental road) or later.
class UPGRADER_EXPORT LumoUpdateEnquire : public BaseWidget
{
    Q_OBJECT

public:
    explicit LumoUpdateEnquire(QWidget* parent = nullptr);
    ~LumoUpdateEnquire() override;

private slots:
    void on_pBtn_ok_clicked();
    void on_pBtn_cancel_clicked();
    void on_pBtn_close_clicked();

private:
    std::unique_ptr<Ui::LumoUpdateEnquire> ui;
};
