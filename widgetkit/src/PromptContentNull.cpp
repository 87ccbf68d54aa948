/*
 * Shows a small prompt frame with an icon and one or two lines of plain text. When
 * SetContentLabel2Visible hides the second line, the layout is switched off and the icon and first
 * line are placed by hand.
 */
#include "PromptContentNull.h"

#include "ui_PromptContentNull.h"

#include <QLayout>

namespace {

constexpr int kIconMiddleY = 12;
constexpr int kLineMiddleY = 10;

} // namespace

PromptContentNull::PromptContentNull(QWidget* parent)
    : QFrame(parent), ui(std::make_unique<Ui::PromptContentNull>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::WindowStaysOnTopHint);
    resize(188, 53);
    // The style sheet below selects by this name, so the background picture goes to the frame
    // alone and not to its labels, which are QFrames too.
    setObjectName(QStringLiteral("PromptContentNull"));
    setStyleSheet(QStringLiteral("QFrame#PromptContentNull{background-image: "
                                 "url(:/WidgetKit/image/but_propaganda_prompt.png)}"));
    ui->promtIconLabel->setStyleSheet(
        QStringLiteral("background-image: url(:/WidgetKit/image/ico_!.png)"));
    const QString textStyle =
        QStringLiteral("font-size:12px; font-family:宋体; color:#000000; background-color:#FBFBFB");
    ui->contentLabel1->setStyleSheet(textStyle);
    ui->contentLabel2->setStyleSheet(textStyle);
    ui->contentLabel1->setTextFormat(Qt::PlainText);
    ui->contentLabel2->setTextFormat(Qt::PlainText);
}

PromptContentNull::~PromptContentNull() = default;

void PromptContentNull::SetText(QString text)
{
    ui->contentLabel1->setText(text);
}

void PromptContentNull::SetContentLabel1Text(QString text)
{
    ui->contentLabel1->setText(text);
}

void PromptContentNull::SetContentLabel2Text(QString text)
{
    ui->contentLabel2->setText(text);
}

// Changes the second line alone; the layout stays on or off as SetContentLabel2Visible left it.
void PromptContentNull::SetTextVisible(bool visible)
{
    ui->contentLabel2->setVisible(visible);
}

void PromptContentNull::SetContentLabel2Visible(bool visible)
{
    if (visible) {
        // The layout places both lines again.
        layout()->setEnabled(true);
        ui->contentLabel2->setVisible(true);
        layout()->activate();
        return;
    }
    ui->contentLabel2->setVisible(false);
    // Placed by hand: a later layout pass must not move them back.
    layout()->activate();
    // Switched off only after the activation above, so that the x positions read below are
    // current.
    layout()->setEnabled(false);
    ui->promtIconLabel->move(ui->promtIconLabel->x(), kIconMiddleY);
    ui->contentLabel1->move(ui->contentLabel1->x(), kLineMiddleY);
}
