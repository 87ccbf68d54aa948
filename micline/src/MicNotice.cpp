#include "MicNotice.h"

#include "DialogPlacement.h"

#include <QMessageBox>

namespace micline::detail {

void showNotice(const QWidget* owner, const QString& title, const QString& text)
{
    auto* box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok);
    // Notices carry nicknames: shown as written, never as markup.
    box->setTextFormat(Qt::PlainText);
    // Room between the text and the box's edge: the box sizes its label to
    // the text, which reached the border where the wide characters are drawn
    // from another font than the one measured.
    box->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { padding: 6px %1px 6px 4px; }")
                           .arg(kNoticeTextRoom));
    box->setObjectName(QLatin1String(kNoticeBoxName));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    DialogPlacement::openOver(box, owner);
}

} // namespace micline::detail
