#include "seats/UserListWidget.h"

#include "ElidedText.h"
#include "ui_UserListCell.h"
#include "ui_UserListCell2.h"
#include "ui_UserTip.h"

#include <QBoxLayout>
#include <QCursor>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidgetItem>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStyleOption>

#include <utility>

namespace roompanel {
namespace detail {

QString nobleBadge(int level)
{
    static const char* const kBadges[] = {":/GiftWeb/null",  ":/GiftWeb/xu_16", ":/GiftWeb/na_16",
                                          ":/GiftWeb/zi_16", ":/GiftWeb/bo_16", ":/GiftWeb/ho_16",
                                          ":/GiftWeb/go_16", ":/GiftWeb/wa_16"};
    if (level < 1 || level > 7) {
        return QString::fromLatin1(kBadges[0]);
    }
    return QString::fromLatin1(kBadges[level]);
}

} // namespace detail
} // namespace roompanel

namespace {
constexpr int kRowHeight = 25;
// How often a shown hover card checks whether the mouse has left it and its row.
constexpr int kTipCheckMs = 300;
// The card's height as its form draws it; its width follows its content.
constexpr int kTipHeight = 25;

// The least width of a row's name: four wide characters, so that a short
// name ("Alice", four Chinese characters) shows whole in any column.
int leastNameWidth(const QLabel* label)
{
    return label->fontMetrics().horizontalAdvance(QString(4, QChar(0x6C49)));
}

// A hover card shows a name of up to twelve wide characters whole.
int mostNameWidth(const QLabel* label)
{
    return label->fontMetrics().horizontalAdvance(QString(12, QChar(0x6C49)));
}

// The width that shows a text through ElidedText whole in its label.
int wholeTextWidth(QLabel* label)
{
    label->ensurePolished(); // the form's style sheet sets the font
    const QString text = ElidedText::fullText(label);
    return text.isEmpty() ? 0 : label->fontMetrics().horizontalAdvance(text) + 1;
}

// A card's nickname, through ElidedText: a name longer than the card holds
// is cut with an ellipsis and stays whole in the label's tool tip.
QLabel* nameLabel(const QString& name)
{
    auto* label = new QLabel(); // handed to the card, which owns it
    ElidedText::show(label, name);
    return label;
}

} // namespace

// ---- UserListWidget ----

UserListWidget::UserListWidget(QWidget* parent) : QListWidget(parent)
{
    QPalette pal = palette();
    pal.setBrush(QPalette::Base, QBrush(QColor(255, 0, 0, 0), Qt::SolidPattern));
    setPalette(pal);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
}

UserListWidget::~UserListWidget() = default;

void UserListWidget::AddCell(QWidget* cell)
{
    auto* item = new QListWidgetItem(); // owned by the list once added
    item->setForeground(QColor(255, 255, 255, 255));
    addItem(item);
    setItemWidget(item, cell);
    cell->setFixedHeight(kRowHeight);
    item->setSizeHint(QSize(0, cell->height()));
}

void UserListWidget::RemoveCell(int row)
{
    QListWidgetItem* item = this->item(row);
    if (!item) {
        return;
    }
    QWidget* cell = itemWidget(item);
    removeItemWidget(item);
    delete cell;
    delete takeItem(row);
}

QSize UserListWidget::minimumSizeHint() const
{
    const QSize least = QListWidget::minimumSizeHint();
    int rows = 0;
    for (int row = 0; row < count(); ++row) {
        if (const QWidget* cell = itemWidget(item(row))) {
            rows = qMax(rows, cell->minimumSizeHint().width());
        }
    }
    const QScrollBar* bar = verticalScrollBar();
    const int barWidth = bar->isVisibleTo(this) ? bar->sizeHint().width() : 0;
    return QSize(qMax(least.width(), rows + 2 * frameWidth() + barWidth), least.height());
}

UserTip* UserListWidget::NewTip()
{
    m_tip = std::make_unique<UserTip>();
    return m_tip.get();
}

void UserListWidget::enterEvent(QEvent*) {}

void UserListWidget::leaveEvent(QEvent*) {}

// ---- UserInforCell ----

UserInforCell::UserInforCell(QWidget* parent) : QWidget(parent) {}

void UserInforCell::enterEvent(QEvent*) {}

void UserInforCell::bindLabels(QLabel* nameLabel, QLabel* levelLabel, QString name,
                               QString levelPic)
{
    m_nameLabel = nameLabel;
    m_levelLabel = levelLabel;
    m_strName = std::move(name);
    m_strLevelPic = std::move(levelPic);
    // The name takes the row's spare width (the spacer beside it keeps only
    // its own): the longer the column, the more of a long name shows.
    if (auto* box = qobject_cast<QBoxLayout*>(layout())) {
        box->setStretchFactor(m_nameLabel, 1);
    }
    showName();
    m_levelLabel->setPixmap(QPixmap(m_strLevelPic));
}

void UserInforCell::SetUserName(QString name)
{
    m_strName = std::move(name);
    showName();
}

void UserInforCell::showName()
{
    ElidedText::show(m_nameLabel, m_strName);
    m_nameLabel->setMinimumWidth(qMin(wholeTextWidth(m_nameLabel), leastNameWidth(m_nameLabel)));
    if (UserListWidget* list = ownerList()) {
        list->updateGeometry(); // its least width follows its rows'
    }
}

void UserInforCell::showNobleLevel(int level)
{
    m_strLevelPic = roompanel::detail::nobleBadge(level);
    m_levelLabel->setPixmap(QPixmap(m_strLevelPic));
    update();
}

void UserInforCell::ResetCell()
{
    m_bHasUser = false;
    m_strName.clear();
    m_strLevelPic.clear();
    showName();
    m_levelLabel->clear();
}

QString UserInforCell::labelName() const
{
    return m_nameLabel->text();
}

void UserInforCell::leaveEvent(QEvent*) {}

UserListWidget* UserInforCell::ownerList() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* list = qobject_cast<UserListWidget*>(w)) {
            return list;
        }
    }
    return nullptr;
}

namespace {

// A label showing a picture, fixed to the picture's size plus the margins
// the card's layout expects.
QLabel* pictureLabel(const QString& path, int extraWidth)
{
    auto* label = new QLabel(); // handed to the card, which owns it
    const QPixmap picture(path);
    label->setPixmap(picture);
    label->setFixedSize(picture.width() + extraWidth, picture.height() + 6);
    return label;
}

void showCard(UserInforCell* cell, UserListWidget* list, QWidget* first, QWidget* second,
              QWidget* third, QWidget* fourth, int mode)
{
    if (!list) {
        // A row outside a list has nowhere to keep its card.
        delete first;
        delete second;
        delete third;
        delete fourth;
        return;
    }
    UserTip* tip = list->NewTip();
    tip->SetContent(first, second, third, fourth, mode, cell);
    tip->setVisible(cell->HasUser());
}

} // namespace

// ---- UserInforCellVip ----

UserInforCellVip::UserInforCellVip(QString name, QString levelPic, QWidget* parent)
    : UserInforCell(parent), ui(std::make_unique<Ui::UserListCell>())
{
    ui->setupUi(this);
    bindLabels(ui->nameLabel, ui->levelLabel, std::move(name), std::move(levelPic));
}

UserInforCellVip::~UserInforCellVip() = default;

void UserInforCellVip::SetNobleLevel(int level)
{
    showNobleLevel(level);
}

QString UserInforCellVip::shownName() const
{
    return labelName();
}

void UserInforCellVip::enterEvent(QEvent*)
{
    QLabel* badge = pictureLabel(m_strLevelPic, 0);
    showCard(this, ownerList(), nameLabel(m_strName), badge, nullptr, nullptr, 0);
}

void UserInforCellVip::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    const QPixmap picture(QStringLiteral(":/GiftWeb/skin/liftpic.png"));
    if (!picture.isNull()) {
        QPainter(this).drawPixmap(width() - picture.width(), 1, picture);
    }
}

// ---- UserInforCellContribute ----

UserInforCellContribute::UserInforCellContribute(QString name, QString levelPic, QWidget* parent)
    : UserInforCell(parent), ui(std::make_unique<Ui::UserListCell2>())
{
    ui->setupUi(this);
    bindLabels(ui->nameLabel, ui->levelLabel, std::move(name), std::move(levelPic));
}

UserInforCellContribute::~UserInforCellContribute() = default;

void UserInforCellContribute::SetNobleLevelAndValue(int level, quint64 value)
{
    m_nContributeValue = value;
    showNobleLevel(level);
}

QString UserInforCellContribute::shownName() const
{
    return labelName();
}

void UserInforCellContribute::enterEvent(QEvent*)
{
    QLabel* badge = pictureLabel(m_strLevelPic, 2);
    QLabel* name = nameLabel(m_strName);
    QLabel* money = pictureLabel(QStringLiteral(":/GiftWeb/ico_money"), 0);
    auto* value = new QLabel(QString::number(m_nContributeValue));
    showCard(this, ownerList(), badge, name, money, value, 1);
}

void UserInforCellContribute::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient gradient(60, 50, 200, 200);
    gradient.setColorAt(0.1, QColor(255, 255, 255, 100));
    gradient.setColorAt(0.2, QColor(255, 255, 255, 70));
    gradient.setColorAt(0.3, QColor(255, 255, 255, 30));
    gradient.setColorAt(0.4, QColor(255, 255, 255, 0));
    painter.setBrush(gradient);
    painter.drawRect(0, 1, width(), height() - 1);
}

// ---- UserTip ----

UserTip::UserTip() : QWidget(nullptr, Qt::FramelessWindowHint), ui(std::make_unique<Ui::UserTip>())
{
    setAttribute(Qt::WA_TranslucentBackground);
    ui->setupUi(this);
    // The hide check runs while the card shows (showEvent): a card stays
    // alive hidden until the next hover, and must not wake an idle room.
}

UserTip::~UserTip()
{
    for (QWidget*& widget : m_content) {
        delete widget;
        widget = nullptr;
    }
}

void UserTip::SetContent(QWidget* first, QWidget* second, QWidget* third, QWidget* fourth, int mode,
                         QWidget* cell)
{
    if (m_pCell) {
        disconnect(m_pCell, nullptr, this, nullptr);
    }
    m_pCell = cell;
    m_nMode = mode;
    if (cell) {
        // A card whose row goes away hides and forgets the row.
        connect(cell, &QObject::destroyed, this, &QWidget::hide);
    }
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);

    QLayout* layout = ui->horizontalLayout;
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item; // a spacer is its own item; widgets are deleted below
    }
    for (QWidget*& widget : m_content) {
        delete widget;
        widget = nullptr;
    }
    m_content[0] = first;
    m_content[1] = second;
    m_content[2] = third;
    m_content[3] = mode == 1 ? fourth : nullptr;
    if (mode != 1) {
        delete fourth;
    }

    if (mode == 0) {
        ui->horizontalLayout->addItem(
            new QSpacerItem(40, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    }
    for (QWidget* widget : m_content) {
        if (widget) {
            ui->horizontalLayout->addWidget(widget);
        }
    }
    ui->horizontalLayout->setSpacing(4);
    ui->horizontalLayout->setAlignment(Qt::AlignVCenter);
    ui->horizontalLayout->setContentsMargins(6, 0, 6, 0);
}

QWidget* UserTip::areaWidget(int width) const
{
    if (!m_pCell) {
        return nullptr;
    }
    QWidget* area = m_pCell->window();
    for (QWidget* w = m_pCell->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<UserListWidget*>(w)) {
            // Its column, or the first of the panels holding it that is wide enough.
            for (area = w->parentWidget() ? w->parentWidget() : w; area->width() < width;
                 area = area->parentWidget()) {
                if (area->isWindow()) {
                    break;
                }
            }
            break;
        }
    }
    return area;
}

QRect UserTip::allowedArea() const
{
    const QWidget* area = areaWidget(width());
    return area ? QRect(area->mapToGlobal(QPoint(0, 0)), area->size()) : geometry();
}

QPoint UserTip::placement() const
{
    if (!m_pCell || !m_pCell->parentWidget()) {
        return pos();
    }
    const QRect row = m_pCell->geometry();
    QWidget* parent = m_pCell->parentWidget();
    QPoint at;
    if (m_nMode == 0) {
        const QPoint topRight = parent->mapToGlobal(row.topRight());
        at = QPoint(topRight.x() - width() + 1, topRight.y() + 1);
    } else {
        const QPoint topLeft = parent->mapToGlobal(row.topLeft());
        at = QPoint(topLeft.x(), topLeft.y() + 2);
    }
    // The ranking's column is the panel's last, the audience list right
    // beside it: a card reaching past its column would cover that list.
    const QRect area = allowedArea();
    at.setX(qMax(area.left(), qMin(at.x(), area.right() + 1 - width())));
    at.setY(qMax(area.top(), qMin(at.y(), area.bottom() + 1 - height())));
    return at;
}

void UserTip::fitContent()
{
    ensurePolished(); // the content's fonts are final before it is measured
    QLabel* text = nullptr;
    int whole = 0;
    for (QWidget* widget : m_content) {
        auto* label = qobject_cast<QLabel*>(widget);
        if (label && label->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored) {
            text = label; // ElidedText's labels follow their layout's width
        }
    }
    if (text) {
        // The card sets the width; a layout would give a text that follows
        // its width only what the spacer of a seat card leaves.
        text->setSizePolicy(QSizePolicy::Fixed, text->sizePolicy().verticalPolicy());
        whole = wholeTextWidth(text);
        text->setFixedWidth(whole);
    }
    layout()->activate();
    const QSize content = layout()->minimumSize();
    int most = content.width();
    if (text) {
        // A nickname of common length shows whole even where the card is
        // then wider than its column: it overhangs into the panel holding
        // the column (allowedArea), never into the next panel. Only a name
        // longer than that is cut, to what the column holds.
        const int common = content.width() - whole + qMin(whole, mostNameWidth(text));
        const QWidget* column = areaWidget(0);
        most = column ? qMax(common, column->width()) : content.width();
    }
    if (text && content.width() > most) {
        text->setFixedWidth(qMax(0, whole - (content.width() - most)));
        layout()->activate();
    }
    resize(layout()->minimumSize().width(), qMax(kTipHeight, content.height()));
}

bool UserTip::pointerOnCardOrRow() const
{
    const QPoint pointer = QCursor::pos();
    if (geometry().contains(pointer)) {
        return true;
    }
    return m_pCell && QRect(m_pCell->mapToGlobal(QPoint(0, 0)), m_pCell->size()).contains(pointer);
}

void UserTip::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_nTimerId) {
        QWidget::timerEvent(event);
        return;
    }
    if (m_pCell && !pointerOnCardOrRow()) {
        hide();
    }
}

void UserTip::leaveEvent(QEvent* event)
{
    hide();
    QWidget::leaveEvent(event);
}

void UserTip::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void UserTip::showEvent(QShowEvent* event)
{
    fitContent();
    move(placement());
    if (m_nTimerId == 0) {
        m_nTimerId = startTimer(kTipCheckMs);
    }
    QWidget::showEvent(event);
}

void UserTip::hideEvent(QHideEvent* event)
{
    if (m_nTimerId != 0) {
        killTimer(m_nTimerId);
        m_nTimerId = 0;
    }
    QWidget::hideEvent(event);
}
