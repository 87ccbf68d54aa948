/*
 * Runs the editor window for a broadcast to chosen groups of manage levels. The combo boxes
 * restyle the whole text, and SendMessage() checks that there is text and at least one ticked
 * group before it touches anything else. It then records the receivers, builds a message of a JSON
 * header followed by plain text, cuts it to the request's size, stores it in ShowDataManager and
 * emits the request through the hub.
 */
#include "BroadcastEidtWidget.h"

#include "BoundedText.h"
#include "ChannelRecords.h"
#include "DataIntActGlobalSignal.h"
#include "DialogPlacement.h"
#include "ShowDataManager.h"
#include "ui_BroadcastEidtWidget.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QTextDocument>

namespace {

constexpr int kColorEntryBlack = 7;
constexpr int kSizeCount = 40;
constexpr int kSizeEntry12 = 11;
const QSize kColorIconSize(60, 22);

// The receiver groups: the manage levels of each box in the order they
// enter the request.
struct ReceiverGroup
{
    QCheckBox* Ui::BroadcastEidtWidgetClass::*box;
    std::initializer_list<int> levels;
};

// Each level also sets a character in the flags text at level + 1, because position 0 holds '#'.
// Ticking only the senior box gives levels 6, 5, 4 and flags "#000011100". All boxes together fill
// six entries of the request's level array, so new levels need room both there and in the flags.
const ReceiverGroup kGroups[] = {
    {&Ui::BroadcastEidtWidgetClass::m_checkboxSenior, {6, 5, 4}},
    {&Ui::BroadcastEidtWidgetClass::m_checkboxIntermediate, {2, 1}},
    {&Ui::BroadcastEidtWidgetClass::m_checkboxLower, {0}},
};

QString hexByte(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toLower();
}

} // namespace

BroadcastEidtWidget::BroadcastEidtWidget(QWidget* parent, Qt::WindowFlags flags)
    : DropShadowWidget(parent, flags), ui(std::make_unique<Ui::BroadcastEidtWidgetClass>())
{
    ui->setupUi(this);
    // This replaces the whole set of window flags, including those passed to the base class. On
    // Windows the translucent background needs the frameless flag.
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_prompt = [this](const QString& title, const QString& text) {
        DialogPlacement::openNotice(this, title, text);
    };

    // activated fires when the user picks an entry, not on setCurrentIndex(), so the presets made
    // while filling the lists do not run these slots.
    connect(ui->m_FontTypeCBox, QOverload<int>::of(&QComboBox::activated), this,
            &BroadcastEidtWidget::SetTextEditFontType);
    connect(ui->m_FontColorCBox, QOverload<int>::of(&QComboBox::activated), this,
            &BroadcastEidtWidget::SetTextEditFontColor);
    connect(ui->m_FontSizeCBox, QOverload<int>::of(&QComboBox::activated), this,
            &BroadcastEidtWidget::SetTextEditFontSize);
    fillColorList();
    fillSizeList();
    ui->m_FontColorCBox->setFixedSize(60, 22);
    ui->m_FontSizeCBox->setFixedSize(60, 22);
    ui->m_FontTypeCBox->setFixedSize(80, 22);
    ui->m_FontTypeCBox->hide(); // no font family choice is offered

    ui->m_closeBtn->setNorPic(QStringLiteral(":/BroadcastEidtWidget/btn_close_nor"));
    ui->m_closeBtn->setEntPic(QStringLiteral(":/BroadcastEidtWidget/btn_close_hot"));
    ui->m_closeBtn->setPrePic(QStringLiteral(":/BroadcastEidtWidget/btn_close_push"));
    connect(ui->m_closeBtn, &QPushButton::clicked, this, &BroadcastEidtWidget::CloseWidget);
    connect(ui->m_cancelBtn, &QPushButton::clicked, this, &BroadcastEidtWidget::CloseWidget);
    connect(ui->m_sendBtn, &QPushButton::clicked, this, &BroadcastEidtWidget::SendMessage);
}

BroadcastEidtWidget::~BroadcastEidtWidget()
{
    disconnect(this, nullptr, nullptr, nullptr);
}

void BroadcastEidtWidget::SetPromptFunction(PromptFunction prompt)
{
    m_prompt = std::move(prompt);
}

void BroadcastEidtWidget::fillColorList()
{
    ui->m_FontColorCBox->clear();
    // Entries follow the order of QColor::colorNames(), and SetTextEditFontColor() uses the row as
    // an index into that same list. Sorting or filtering the box would pick wrong colours.
    for (const QString& name : QColor::colorNames()) {
        QPixmap swatch(kColorIconSize);
        swatch.fill(QColor(name));
        ui->m_FontColorCBox->addItem(QIcon(swatch), QString());
    }
    ui->m_FontColorCBox->setIconSize(kColorIconSize);
    ui->m_FontColorCBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ui->m_FontColorCBox->setCurrentIndex(kColorEntryBlack);
    // Set directly, as preselecting the entry does not reach the colour slot.
    ui->textEdit->setTextColor(QColor(QColor::colorNames().value(kColorEntryBlack)));
}

void BroadcastEidtWidget::fillSizeList()
{
    ui->m_FontSizeCBox->clear();
    for (int i = 0; i < kSizeCount; ++i) {
        ui->m_FontSizeCBox->addItem(QString::number(i + 1), i);
    }
    ui->m_FontSizeCBox->setCurrentIndex(kSizeEntry12);
}

void BroadcastEidtWidget::SetTextEditFontType(int index)
{
    ui->textEdit->setFont(QFont(ui->m_FontTypeCBox->itemText(index)));
}

void BroadcastEidtWidget::SetTextEditFontColor(int)
{
    const QString name = QColor::colorNames().value(ui->m_FontColorCBox->currentIndex());
    ui->textEdit->selectAll();
    ui->textEdit->setTextColor(QColor(name));
}

void BroadcastEidtWidget::SetTextEditFontSize(int index)
{
    // Selecting everything first makes the size apply to existing text too. Row 11 stands for 12
    // points, as the list starts at 1 without gaps.
    ui->textEdit->selectAll();
    ui->textEdit->setFontPointSize(index + 1);
}

void BroadcastEidtWidget::CloseWidget()
{
    close();
}

void BroadcastEidtWidget::prompt(const QString& text)
{
    // An empty function set through SetPromptFunction() silences the notices; SendMessage() still
    // refuses to send.
    if (m_prompt) {
        m_prompt(QStringLiteral("提示:"), text);
    }
}

void BroadcastEidtWidget::SendMessage()
{
    if (ui->textEdit->toPlainText().isEmpty()) {
        prompt(QStringLiteral("请输入发送内容"));
        return;
    }

    SetBroadcastRequest request;
    QString flags = QStringLiteral("#000000000");
    int count = 0;
    for (const ReceiverGroup& group : kGroups) {
        if (!(ui.get()->*group.box)->isChecked()) {
            continue;
        }
        for (int level : group.levels) {
            request.m_nLevels[count++] = level;
            flags[level + 1] = QLatin1Char('1');
        }
    }
    // Returning here leaves the typed text in the editor, so the user can tick a group and send
    // again.
    if (count == 0) {
        prompt(QStringLiteral("请选择马甲等级"));
        return;
    }
    request.m_nLevelCount = count;

    ShowDataManager* data = ShowDataManager::instance();
    // Starts after the '#'. The data manager gets positions, not levels, in rising order: the
    // senior group is added as 5, 6, 7 although the request lists 6, 5, 4.
    for (int position = 1; position < kFlagsLength; ++position) {
        if (flags.at(position) == QLatin1Char('1') && data) {
            data->AddBroadcastReceiver(position);
        }
    }
    request.m_nSenderId = data ? data->currentUserId() : 0;

    // Only the text travels: markup and embedded objects are dropped.
    QTextDocument document;
    document.setHtml(ui->textEdit->toHtml());
    const QString text = document.toPlainText();

    // Attributes that the format at the cursor leaves unset are filled in from the editor's own
    // font.
    const QFont font = ui->textEdit->currentCharFormat().font().resolve(ui->textEdit->font());
    const QColor color = ui->textEdit->textColor();
    // Put before the text without a separator, for example
    // {"c":"#000000","f":"Arial","l":"#000011100","s":12}Hello. QJsonObject writes its keys in
    // sorted order, and a size of 10.5 is cut to 10.
    QJsonObject header;
    header.insert(QStringLiteral("c"),
                  QStringLiteral("#%1%2%3").arg(hexByte(color.red()), hexByte(color.green()),
                                                hexByte(color.blue())));
    header.insert(QStringLiteral("f"), font.family());
    header.insert(QStringLiteral("l"), flags);
    header.insert(QStringLiteral("s"), static_cast<int>(font.pointSizeF()));
    const QString message =
        QString::fromUtf8(QJsonDocument(header).toJson(QJsonDocument::Compact)) + text;

    // Text, font and colour have all been read by now; clearing earlier would send an empty
    // message.
    ui->textEdit->selectAll();
    ui->textEdit->clear();

    // A message longer than the request holds is cut at a character
    // boundary; the stored text is what was sent.
    audiencelist::detail::copyUtf8Bounded(message, request.m_szMessage,
                                          SetBroadcastRequest::kMessageSize);
    if (data) {
        // Reads up to the terminating zero that the bounded copy leaves. As the header comes
        // first, a cut shortens the end of the text.
        data->SetBroadcastText(QString::fromUtf8(request.m_szMessage));
    }
    if (DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance()) {
        emit hub->SendMsg_SetBroadcastRequest(request);
    }
    close();
}
