#pragma once

#include "DropShadowWidget.h"

class LumoPushButtonEx;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

// The channel report dialog: the channel's name, seven report types and a
// description; OK hands the report to the data layer and closes the dialog.
class ReportWidget : public DropShadowWidget
{
    Q_OBJECT

public:
    explicit ReportWidget(QWidget* parent = nullptr);

    void InitReportWidget();

public slots:
    void OkMessage();
    void CloseWidget();

private:
    QLabel* m_titlePicLabel = nullptr;
    QLabel* m_titleLabel = nullptr;
    LumoPushButtonEx* m_closeBtn = nullptr;
    QLineEdit* channelNameLineEdit = nullptr;
    QComboBox* comboBox = nullptr;
    QTextEdit* textEdit = nullptr;
    QWidget* m_bottomWidget = nullptr;
    QPushButton* m_okBtn = nullptr;
    QPushButton* m_cancelBtn = nullptr;
};
