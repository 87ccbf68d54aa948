#include "MicNotice.h"

#include <QMessageBox>

namespace micline::detail {

void showNotice(QWidget* parent, const QString& title, const QString& text)
{
    auto* box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    // Notices carry nicknames: shown as written, never as markup.
    box->setTextFormat(Qt::PlainText);
    box->setObjectName(QLatin1String(kNoticeBoxName));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

} // namespace micline::detail
