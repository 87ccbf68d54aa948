/*
 * Shows a notice dialog on top of BaseWidget; both of its button handlers do no more than close
 * it.
 */
#include "LumoUpdatePush.h"

#include "ui_LumoUpdatePush.h"

LumoUpdatePush::LumoUpdatePush(QWidget* parent)
    : BaseWidget(parent), ui(std::make_unique<Ui::LumoUpdatePush>())
{
    ui->setupUi(this);
    useCloseArt(ui->pBtn_close);
}

LumoUpdatePush::~LumoUpdatePush() = default;

void LumoUpdatePush::on_pBtn_close_clicked()
{
    close();
}

void LumoUpdatePush::on_pushButton_clicked()
{
    close();
}
