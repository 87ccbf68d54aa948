/*
 * Keeps the record path in the line edit between the steps: the constructor fills it from the
 * media control, the folder dialog may replace it, and the enter slot reads it back, sets it and
 * only then starts recording. Nothing is changed in the media control before that, so cancelling
 * just closes the window.
 */
#include "RecordWidget.h"

#include "AV_ControlInterface.h"

#include <QDir>
#include <QFileDialog>
#include <QPixmap>

RecordWidget::RecordWidget(QWidget* parent) : DropShadowWidget(parent)
{
    ui.setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    connect(ui.PathChange, SIGNAL(clicked()), this, SLOT(slot_PathChange()));
    connect(ui.EnterButton, SIGNAL(clicked()), this, SLOT(slot_EnterButton()));
    connect(ui.CancelButton, SIGNAL(clicked()), this, SLOT(slot_CancelButton()));
    const QPixmap icon(QStringLiteral(":/image/btn_mainmenu_nor"));
    if (!icon.isNull()) {
        ui.picLabel->setPixmap(icon.scaled(14, 16, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    if (AV_ControlInterface* core = AV_CreateInstance()) {
        ui.lineEdit->setText(core->AV_GetRecordPath());
    }
}

RecordWidget::~RecordWidget() = default;

void RecordWidget::slot_PathChange()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("OpenDirectory"), QStringLiteral("/home"),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // The dialog returns an empty string when cancelled; the path already shown then stays.
    if (!folder.isEmpty()) {
        ui.lineEdit->setText(folder);
    }
}

void RecordWidget::slot_EnterButton()
{
    QString folder = ui.lineEdit->text();
    // The path is handed on with a trailing slash: "/home/rec" becomes "/home/rec/".
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    QDir().mkpath(folder);
    if (AV_ControlInterface* core = AV_CreateInstance()) {
        core->AV_SetRecordPath(folder);
        core->AV_StartRecord();
    }
    close();
}

void RecordWidget::slot_CancelButton()
{
    close();
}
