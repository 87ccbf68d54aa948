#include "LumoUpdateEnquire.h"

#include "LumoUpdateMgr.h"
#include "QLoginManger.h"
#include "ui_LumoUpdateEnquire.h"

LumoUpdateEnquire::LumoUpdateEnquire(QWidget* parent)
    : BaseWidget(parent), ui(std::make_unique<Ui::LumoUpdateEnquire>())
{
    ui->setupUi(this);
    // A tool window that stays on top. Its own title band, with its title
    // and close button, is its title bar: a frame of the system's would
    // show a second one above it.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    useCloseArt(ui->pBtn_close);
}

LumoUpdateEnquire::~LumoUpdateEnquire() = default;

void LumoUpdateEnquire::on_pBtn_ok_clicked()
{
    QLoginManger::instance()->SetLoginPromptInfo(QStringLiteral("开始更新版本"));
    LumoUpdateMgr::instance()->beginUpdate();
    close();
}

void LumoUpdateEnquire::on_pBtn_cancel_clicked()
{
    QLoginManger::instance()->SetLoginPromptInfo(QStringLiteral("现在可以登陆了"));
    close();
}

void LumoUpdateEnquire::on_pBtn_close_clicked()
{
    close();
}
