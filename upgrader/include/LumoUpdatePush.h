#pragma once

#include "BaseWidget.h"
#include "UpgraderExport.h"

#include <memory>

namespace Ui {
class LumoUpdatePush;
}

// A new-version notice; both of its buttons close it.
class UPGRADER_EXPORT LumoUpdatePush : public BaseWidget
{
    Q_OBJECT

public:
    explicit LumoUpdatePush(QWidget* parent = nullptr);
    ~LumoUpdatePush() override;

private slots:
    void on_pBtn_close_clicked();
    void on_pushButton_clicked();

private:
    std::unique_ptr<Ui::LumoUpdatePush> ui;
};
