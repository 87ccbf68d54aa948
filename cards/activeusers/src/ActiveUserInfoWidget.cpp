/*
 * Keeps the full name and sign line apart from their labels, so that paintEvent can cut them to
 * size again whenever the card's width changes. A setter puts the whole text into the label and
 * into m_userName or m_userSign; the next paint gives the old and new card widths to
 * followCardWidth and then sets the label to what fits. The width fields carry the card's width
 * from one paint to the next. Two signals lead to SetActUserPic, which takes no picture with it
 * but reads the profile anew.
 */
#include "ActiveUserInfoWidget.h"

#include "CardText.h"
#include "DataIntActGlobalSignal.h"
#include "GlobalSignal.h"
#include "PlainText.h"
#include "QUserManger.h"
#include "StyleSheetFile.h"
#include "ui_ActiveUserInfoWidget.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>

namespace {

const char* const kDefaultHeadPicture = ":/ActiveUserInfoWidget/pic_userhead__01";
const char* const kStyleSheet = ":/Qss/activeuserinfoqss";
constexpr int kHeadPictureSide = 48;

} // namespace

ActiveUserInfoWidget::ActiveUserInfoWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), ui(std::make_unique<Ui::ActiveUserInfoWidgetClass>())
{
    ui->setupUi(this);
    // The user's own nickname and sign line are shown as written.
    PlainText::setPlain(ui->m_actUserNameLabel);
    PlainText::setPlain(ui->m_dirBroTipLabel);
    ui->m_actUserPicLabel->setPixmap(QPixmap(QString::fromLatin1(kDefaultHeadPicture)));
    ui->m_levelPicLabel->hide();
    ui->m_levProBar->hide();
    m_bgColor = QColor(222, 240, 250, 255);
    m_userName.clear();
    m_userSign.clear();
    // The first paint compares against these widths, so it hands followCardWidth the change from
    // the width at construction to the one the layout gave.
    m_nameLastWidth = m_nameCurWidth = m_signLastWidth = m_signCurWidth = width();
    SetStyleSheet(QString::fromLatin1(kStyleSheet));
    SetActUserName(QString());
    SetActUserSign(QString());

    // These connections are matched by name at run time: a renamed signal or slot still compiles,
    // but the picture then stops following the profile.
    connect(GlobalSignal::instance(), SIGNAL(Signal_UpdateHeadPixmapForShow()), this,
            SLOT(SetActUserPic()));
    connect(DataIntActGlobalSignal::instance(), SIGNAL(SendMsg_CurUserheaderpic_signle()), this,
            SLOT(SetActUserPic()));
}

// Defined here because unique_ptr needs the complete form class to delete it, and the header only
// declares that class.
ActiveUserInfoWidget::~ActiveUserInfoWidget() = default;

void ActiveUserInfoWidget::SetActUserName(QString name)
{
    ui->m_actUserNameLabel->setText(name);
    m_userName = name;
    ui->m_actUserNameLabel->update();
}

void ActiveUserInfoWidget::SetActUserSign(QString sign)
{
    ui->m_dirBroTipLabel->setText(sign);
    m_userSign = sign;
    ui->m_dirBroTipLabel->update();
    // Repaints the whole card, so that paintEvent shortens this line; SetActUserName asks only its
    // label to repaint.
    update();
}

void ActiveUserInfoWidget::SetActUserPic()
{
    // The picture is fitted into a 48 by 48 square with its proportions kept: 96 by 64 becomes 48
    // by 32.
    const QPixmap head = QUserManger::instance()->signedInProfile().m_headPixmap;
    // A profile without a picture leaves the label empty.
    ui->m_actUserPicLabel->setPixmap(head.isNull() ? QPixmap()
                                                   : head.scaled(kHeadPictureSide, kHeadPictureSide,
                                                                 Qt::KeepAspectRatio,
                                                                 Qt::FastTransformation));
    ui->m_actUserPicLabel->update();
}

void ActiveUserInfoWidget::SetActLevPic(QString path)
{
    const QPixmap picture(path);
    // The mask counts in the label's coordinates, so the label takes the picture's exact size. A
    // path that does not load gives a null picture and a label of 0 by 0.
    ui->m_levelPicLabel->setFixedSize(picture.size());
    ui->m_levelPicLabel->setMask(picture.mask());
    ui->m_levelPicLabel->setPixmap(picture);
}

void ActiveUserInfoWidget::SetActProPos(int value)
{
    // A progress bar ignores a value outside its range and keeps the old one.
    ui->m_levProBar->setValue(value);
}

void ActiveUserInfoWidget::SetBgColor(QColor color)
{
    if (color.isValid()) {
        m_bgColor = color;
    }
}

void ActiveUserInfoWidget::SetStyleSheet(QString path)
{
    StyleSheetFile::apply(this, path);
}

void ActiveUserInfoWidget::ResetActiveUserInfo()
{
    ui->m_levelPicLabel->hide();
    ui->m_levProBar->hide();
    SetActUserName(QString());
    SetActUserSign(QString());
    m_userName.clear();
    m_userSign.clear();
    m_nameLastWidth = m_nameCurWidth = m_signLastWidth = m_signCurWidth = width();
}

void ActiveUserInfoWidget::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    // The base class ignores the press, so it travels on to the parent widget after the card has
    // taken the focus.
    QWidget::mousePressEvent(event);
}

void ActiveUserInfoWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
}

void ActiveUserInfoWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    painter.setBrush(QBrush(m_bgColor, Qt::SolidPattern));
    // Starting at -1 pushes the pen's outline outside the card. At 300 by 84 the rectangle is 301
    // by 85, so its lines fall on columns -1 and 300 and rows -1 and 84, and only the fill shows.
    painter.drawRect(QRect(QPoint(-1, -1), rect().bottomRight()));

    // Each line keeps up with the card's width, then shows as much of its
    // full text as fits.
    m_nameCurWidth = width();
    cards::detail::followCardWidth(ui->m_actUserNameLabel, m_nameLastWidth, m_nameCurWidth);
    // The cut starts from the kept full text, not from the label's, or a shortened name could not
    // grow back. It comes after followCardWidth because it uses the label's new width.
    ui->m_actUserNameLabel->setText(cards::detail::elidedForLabel(
        ui->m_actUserNameLabel, m_userName, ui->m_actUserNameLabel->width()));
    m_nameLastWidth = m_nameCurWidth;

    m_signCurWidth = width();
    cards::detail::followCardWidth(ui->m_dirBroTipLabel, m_signLastWidth, m_signCurWidth);
    ui->m_dirBroTipLabel->setText(cards::detail::elidedForLabel(ui->m_dirBroTipLabel, m_userSign,
                                                                ui->m_dirBroTipLabel->width()));
    m_signLastWidth = m_signCurWidth;

    QWidget::paintEvent(event);
}
