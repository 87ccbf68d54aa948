#include "LumoUpdateEnquire.h"

#include "LumoUpdateMgr.h"
#include "QLoginManger.h"
#include "ui_LumoUpdateEnquire.h"

LumoUpdateEnquire::LumoUpdateEnquire(QWidget* parent)
    : BaseWidget(parent), ui(std::make_unique<Ui::LumoUpdateEnquire>())
{
    ui->setupUi(this);
    // A tool window that stays on top, with the system's frame: unlike the
    // other skinned dialogs it is not frameless.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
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
