#pragma once

#include "DropShadowWidget.h"

#include <memory>

namespace Ui {
class ReportWidgetClass;
}

// The channel report dialog: the channel's name, seven report types and a
// description; OK hands the report to the data layer and closes the dialog.
class ReportWidget : public DropShadowWidget
{
    Q_OBJECT

public:
    explicit ReportWidget(QWidget* parent = nullptr);
    ~ReportWidget() override;

    void InitReportWidget();

public slots:
    void OkMessage();
    void CloseWidget();

private:
    std::unique_ptr<Ui::ReportWidgetClass> ui;
};
