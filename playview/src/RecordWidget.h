#pragma once

// The small dialog in which the user picks the record folder and starts a
// recording of the play window's players.

#include "DropShadowWidget.h"
#include "PlayViewExport.h"
#include "ui_Record.h"

class PLAYVIEW_EXPORT RecordWidget : public DropShadowWidget
{
    Q_OBJECT

public:
    explicit RecordWidget(QWidget* parent = nullptr);
    ~RecordWidget() override;

    Ui::Record& Form() { return ui; }

public slots:
    void slot_PathChange();
    void slot_EnterButton();
    void slot_CancelButton();

private:
    Ui::Record ui;
};
