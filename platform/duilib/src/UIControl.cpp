/*
 * Wraps Qt widgets as skin controls that are set up by attribute name and text. Each SetAttribute
 * handles the names of its own class and passes the rest down to CControlUI, which ignores what it
 * does not know. The setters then act on the wrapped widget, whose concrete type is fixed by the
 * constructor, and this is what the static casts rely on. Containers put child widgets into a Qt
 * layout, which also gives them a parent. Buttons and check boxes report to the manager once
 * SetManager has connected their signals.
 */
#include "UIControl.h"

#include "SkinWidgets.h"
#include "UIManager.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace DuiLib {

namespace {

// Letter case is ignored, but any other text, such as "1" or "yes", counts as false.
bool isTrue(const QString& value)
{
    return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// The order is left, top, right, bottom. Missing numbers become 0, so two numbers 4 and 2 give 4,
// 2, 0, 0.
QMargins marginsFrom(const QString& value)
{
    const QVector<int> v = detail::parseInts(value);
    return QMargins(v.value(0), v.value(1), v.value(2), v.value(3));
}

// "#AARRGGBB" or "#RRGGBB"; an invalid value gives an invalid colour.
QColor colorFrom(const QString& value)
{
    QString hex = value.trimmed();
    if (hex.startsWith(QLatin1Char('#'))) {
        hex.remove(0, 1);
    }
    bool ok = false;
    const uint argb = hex.toUInt(&ok, 16);
    // The length is checked as well because a short form such as "FFF" parses as a number but is
    // not one of the two accepted layouts.
    if (!ok || (hex.size() != 6 && hex.size() != 8)) {
        return {};
    }
    // fromRgb drops the alpha, so it is set separately: "#80FF0000" becomes red with alpha 128,
    // "#FF0000" becomes red with alpha 255.
    QColor color = QColor::fromRgb(argb & 0xffffff);
    color.setAlpha(hex.size() == 8 ? static_cast<int>(argb >> 24) : 255);
    return color;
}

QWidget* plainWidget()
{
    auto* widget = new QWidget; // handed to CControlUI, which owns it until it gets a parent
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return widget;
}

} // namespace

// --- CControlUI ---

CControlUI::CControlUI() : CControlUI(plainWidget()) {}

CControlUI::CControlUI(QWidget* widget) : m_widget(widget)
{
    m_widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// A widget without a parent still belongs to this control. Once a layout has given it a parent,
// that parent deletes it, and deleting it here too would pull it out of a live window.
CControlUI::~CControlUI()
{
    if (m_widget && !m_widget->parent()) {
        delete m_widget.data();
    }
}

QString CControlUI::GetClass() const
{
    return QStringLiteral("ControlUI");
}

void CControlUI::SetName(const QString& name)
{
    m_name = name;
    m_widget->setObjectName(name);
}

void CControlUI::SetText(const QString& text)
{
    m_text = text;
}

QString CControlUI::GetToolTip() const
{
    return m_widget->toolTip();
}

void CControlUI::SetToolTip(const QString& text)
{
    m_widget->setToolTip(text);
}

// isHidden() looks at the widget's own state, so a child can count as visible while its window is
// not on the screen yet. isVisible() would also require its parents to be shown.
bool CControlUI::IsVisible() const
{
    return !m_widget->isHidden();
}

void CControlUI::SetVisible(bool visible)
{
    m_widget->setVisible(visible);
}

bool CControlUI::IsEnabled() const
{
    return m_widget->isEnabled();
}

void CControlUI::SetEnabled(bool enabled)
{
    m_widget->setEnabled(enabled);
}

bool CControlUI::IsMouseEnabled() const
{
    return !m_widget->testAttribute(Qt::WA_TransparentForMouseEvents);
}

void CControlUI::SetMouseEnabled(bool enabled)
{
    m_widget->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

// The number is kept in any case, but only a positive one constrains the widget. Zero or less,
// which is also what unreadable attribute text turns into, leaves the widget's limits as they are.
void CControlUI::SetFixedWidth(int width)
{
    m_fixedWidth = width;
    if (width > 0) {
        m_widget->setFixedWidth(width);
    }
}

void CControlUI::SetFixedHeight(int height)
{
    m_fixedHeight = height;
    if (height > 0) {
        m_widget->setFixedHeight(height);
    }
}

QString CControlUI::GetBkImage() const
{
    return detail::backgroundPicture(m_widget);
}

void CControlUI::SetBkImage(const QString& picture)
{
    detail::setBackgroundPicture(m_widget, picture);
}

// The end of the chain for derived classes: an unknown name is dropped without a message. Numbers
// that cannot be read arrive as 0.
void CControlUI::SetAttribute(const QString& name, const QString& value)
{
    if (name == QLatin1String("name")) {
        SetName(value);
    } else if (name == QLatin1String("text")) {
        SetText(value);
    } else if (name == QLatin1String("tooltip")) {
        SetToolTip(value);
    } else if (name == QLatin1String("width")) {
        SetFixedWidth(value.toInt());
    } else if (name == QLatin1String("height")) {
        SetFixedHeight(value.toInt());
    } else if (name == QLatin1String("visible")) {
        SetVisible(isTrue(value));
    } else if (name == QLatin1String("enabled")) {
        SetEnabled(isTrue(value));
    } else if (name == QLatin1String("mouse")) {
        SetMouseEnabled(isTrue(value));
    } else if (name == QLatin1String("bkimage")) {
        SetBkImage(value);
    }
}

// --- containers ---

CContainerUI::CContainerUI() : CContainerUI(plainWidget(), new QGridLayout) {}

// Clears the style's default margins and spacing, so children fill the container edge to edge
// until "inset" or "childpadding" says otherwise.
CContainerUI::CContainerUI(QWidget* widget, QLayout* layout) : CControlUI(widget)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_widget->setLayout(layout); // the widget owns its layout
}

QString CContainerUI::GetClass() const
{
    return QStringLiteral("ContainerUI");
}

QLayout* CContainerUI::layout() const
{
    return m_widget->layout();
}

// Puts the child's widget into the layout, which makes it a child of this container's widget and
// so ends the child's duty to delete it. Null and the container itself are refused.
bool CContainerUI::Add(CControlUI* child)
{
    if (!child || child == this) {
        return false;
    }
    // In a plain container the children share one grid cell, so they lie on top of each other and
    // each gets the full area. The box layouts place them one after another.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        grid->addWidget(child->GetWidget(), 0, 0);
    } else {
        layout()->addWidget(child->GetWidget());
    }
    child->SetParent(this);
    m_items.append(child);
    return true;
}

void CContainerUI::SetInset(const QMargins& inset)
{
    layout()->setContentsMargins(inset);
}

void CContainerUI::SetChildPadding(int padding)
{
    layout()->setSpacing(padding);
}

void CContainerUI::SetAttribute(const QString& name, const QString& value)
{
    if (name == QLatin1String("inset")) {
        SetInset(marginsFrom(value));
    } else if (name == QLatin1String("childpadding")) {
        SetChildPadding(value.toInt());
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

CVerticalLayoutUI::CVerticalLayoutUI() : CContainerUI(plainWidget(), new QVBoxLayout) {}

QString CVerticalLayoutUI::GetClass() const
{
    return QStringLiteral("VerticalLayoutUI");
}

CHorizontalLayoutUI::CHorizontalLayoutUI() : CContainerUI(plainWidget(), new QHBoxLayout) {}

QString CHorizontalLayoutUI::GetClass() const
{
    return QStringLiteral("HorizontalLayoutUI");
}

// --- label ---

CLabelUI::CLabelUI() : CControlUI(new QLabel) {}

QString CLabelUI::GetClass() const
{
    return QStringLiteral("LabelUI");
}

void CLabelUI::SetText(const QString& text)
{
    CControlUI::SetText(text);
    auto* label = static_cast<QLabel*>(m_widget.data());
    // Set before the text so that characters such as '<' are shown as they are and not read as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

// Changes one role in a copy of the palette and keeps the others. An invalid colour leaves the
// label as it was.
void CLabelUI::SetTextColor(const QString& argb)
{
    const QColor color = colorFrom(argb);
    if (color.isValid()) {
        QPalette palette = m_widget->palette();
        palette.setColor(QPalette::WindowText, color);
        m_widget->setPalette(palette);
    }
}

void CLabelUI::SetTextPadding(const QMargins& padding)
{
    m_widget->setContentsMargins(padding);
}

void CLabelUI::SetFont(const QString& fontId)
{
    // Font ids are resolved by the manager, so the control must have one before this is called.
    // Without it, or with an unknown id, the current font stays.
    if (m_manager && m_manager->HasFont(fontId)) {
        m_widget->setFont(m_manager->GetFont(fontId));
    }
}

void CLabelUI::SetAttribute(const QString& name, const QString& value)
{
    if (name == QLatin1String("textcolor")) {
        SetTextColor(value);
    } else if (name == QLatin1String("textpadding")) {
        SetTextPadding(marginsFrom(value));
    } else if (name == QLatin1String("font")) {
        SetFont(value);
    } else if (name == QLatin1String("align")) {
        auto* label = static_cast<QLabel*>(m_widget.data());
        // Text other than "center" and "right" means left; the vertical position is centred in
        // each case.
        label->setAlignment(value == QLatin1String("center")  ? Qt::AlignCenter
                            : value == QLatin1String("right") ? Qt::AlignRight | Qt::AlignVCenter
                                                              : Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

// --- button ---

CButtonUI::CButtonUI() : CControlUI(new detail::SkinButton) {}

QString CButtonUI::GetClass() const
{
    return QStringLiteral("ButtonUI");
}

// Drops the old click connections before making a new one, so a second call does not report each
// click twice, and a null manager just silences the button. The handler keeps plain pointers to
// the control and the manager, so both must exist for as long as the button can be clicked.
void CButtonUI::SetManager(CPaintManagerUI* manager)
{
    CControlUI::SetManager(manager);
    auto* button = static_cast<QAbstractButton*>(m_widget.data());
    QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
    if (manager) {
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [this, manager] { manager->SendNotify(this, QStringLiteral("click")); });
    }
}

void CButtonUI::SetText(const QString& text)
{
    CControlUI::SetText(text);
    static_cast<QAbstractButton*>(m_widget.data())->setText(text);
}

// The picture names are plain fields of SkinButton that do not repaint on their own, hence the
// update() at the end. Names passed to the base class return early.
void CButtonUI::SetAttribute(const QString& name, const QString& value)
{
    auto* button = static_cast<detail::SkinButton*>(m_widget.data());
    if (name == QLatin1String("normalimage")) {
        button->normalImage = value;
    } else if (name == QLatin1String("hotimage")) {
        button->hotImage = value;
    } else if (name == QLatin1String("pushedimage")) {
        button->pushedImage = value;
    } else if (name == QLatin1String("disabledimage")) {
        button->disabledImage = value;
    } else {
        CControlUI::SetAttribute(name, value);
        return;
    }
    button->update();
}

QString CFadeButtonUI::GetClass() const
{
    return QStringLiteral("FadeButtonUI");
}

// --- edit ---

CRichEditUI::CRichEditUI() : CControlUI(new QLineEdit) {}

QString CRichEditUI::GetClass() const
{
    return QStringLiteral("RichEditUI");
}

QLineEdit* CRichEditUI::edit() const
{
    return static_cast<QLineEdit*>(m_widget.data());
}

// Reads the line edit and not the stored text, because what the user types does not reach m_text.
QString CRichEditUI::GetText() const
{
    return edit()->text();
}

void CRichEditUI::SetText(const QString& text)
{
    CControlUI::SetText(text);
    edit()->setText(text);
}

void CRichEditUI::SetAttribute(const QString& name, const QString& value)
{
    if (name == QLatin1String("inset")) {
        // Here "inset" is the space around the text inside the edit; on a container the same name
        // sets the layout margins.
        edit()->setTextMargins(marginsFrom(value));
    } else if (name == QLatin1String("readonly")) {
        edit()->setReadOnly(isTrue(value));
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

QString CRichEditExUI::GetClass() const
{
    return QStringLiteral("RichEditExUI");
}

// --- progress ---

CProgressUI::CProgressUI() : CControlUI(new detail::SkinProgress)
{
    bar()->setRange(0, 100);
    // A new QProgressBar has no value yet and reports one below its minimum, so the start value is
    // set explicitly.
    bar()->setValue(0);
    bar()->setTextVisible(false);
}

QString CProgressUI::GetClass() const
{
    return QStringLiteral("ProgressUI");
}

QProgressBar* CProgressUI::bar() const
{
    return static_cast<QProgressBar*>(m_widget.data());
}

int CProgressUI::GetMinValue() const
{
    return bar()->minimum();
}

int CProgressUI::GetMaxValue() const
{
    return bar()->maximum();
}

void CProgressUI::SetMinValue(int value)
{
    bar()->setMinimum(value);
}

void CProgressUI::SetMaxValue(int value)
{
    bar()->setMaximum(value);
}

int CProgressUI::GetValue() const
{
    return bar()->value();
}

void CProgressUI::SetValue(int value)
{
    // QProgressBar ignores a value outside its range, so it is clamped first. The range must
    // therefore be set before the value: with the default maximum of 100, a value of 150 is stored
    // as 100, and raising the maximum to 200 later does not bring 150 back.
    bar()->setValue(qBound(bar()->minimum(), value, bar()->maximum()));
}

void CProgressUI::SetForeImage(const QString& picture)
{
    static_cast<detail::SkinProgress*>(bar())->foreImage = picture;
    bar()->update();
}

void CProgressUI::SetAttribute(const QString& name, const QString& value)
{
    if (name == QLatin1String("min")) {
        SetMinValue(value.toInt());
    } else if (name == QLatin1String("max")) {
        SetMaxValue(value.toInt());
    } else if (name == QLatin1String("value")) {
        SetValue(value.toInt());
    } else if (name == QLatin1String("foreimage")) {
        SetForeImage(value);
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

// --- animated picture ---

CGifAnimUI::CGifAnimUI() : CControlUI(new QLabel), m_timer(std::make_unique<QTimer>())
{
    // The timer is started anew for each frame because the frames can have different delays.
    m_timer->setSingleShot(true);
    QObject::connect(m_timer.get(), &QTimer::timeout, m_widget, [this] {
        // Wraps after the last frame: with 3 frames, index 2 is followed by (2 + 1) % 3 = 0. The
        // division is valid because PlayGif starts the timer only with at least two frames, and
        // SetBkImage stops it when the frames change.
        showFrame((m_current + 1) % m_frames.size());
        m_timer->start(m_delaysMs.value(m_current, 100));
    });
}

// Defaulted here, where QTimer is a complete type, as unique_ptr needs in order to delete it.
CGifAnimUI::~CGifAnimUI() = default;

QString CGifAnimUI::GetClass() const
{
    return QStringLiteral("GifAnimUI");
}

// Uses only the file name of the picture text; a cell or corners have no effect. The timer is
// stopped and the first frame shown before play resumes, so an old index is not used with the new
// frames.
void CGifAnimUI::SetBkImage(const QString& picture)
{
    const CGifFrames gif = CPaintManagerUI::GetGif(detail::parsePicture(picture).file);
    m_frames = gif.frames;
    m_delaysMs = gif.delaysMs;
    m_timer->stop();
    showFrame(0);
    if (m_playing) {
        PlayGif();
    }
}

// Stores the index even when there are no frames, so that play starts from a known position after
// a picture is set.
void CGifAnimUI::showFrame(int index)
{
    m_current = index;
    auto* label = static_cast<QLabel*>(m_widget.data());
    if (m_frames.isEmpty()) {
        label->clear();
        return;
    }
    label->setPixmap(QPixmap::fromImage(m_frames.at(index)));
}

void CGifAnimUI::PlayGif()
{
    // Remembered even if there is nothing to animate yet, so autoplay may come before the picture:
    // SetBkImage starts the timer later. A running timer is left alone, since a restart would
    // prolong the current frame. A frame without a delay gets 100 ms.
    m_playing = true;
    if (m_frames.size() > 1 && !m_timer->isActive()) {
        m_timer->start(m_delaysMs.value(m_current, 100));
    }
}

void CGifAnimUI::StopGif()
{
    m_playing = false;
    m_timer->stop();
    // Stopping goes back to the first frame and does not hold the current one.
    if (!m_frames.isEmpty()) {
        showFrame(0);
    }
}

void CGifAnimUI::SetAttribute(const QString& name, const QString& value)
{
    if (name == QLatin1String("bkimage")) {
        SetBkImage(value);
    } else if (name == QLatin1String("autoplay")) {
        isTrue(value) ? PlayGif() : StopGif();
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

// --- check box ---

CCheckBoxUI::CCheckBoxUI() : CControlUI(new QCheckBox) {}

QString CCheckBoxUI::GetClass() const
{
    return QStringLiteral("CheckBoxUI");
}

QCheckBox* CCheckBoxUI::box() const
{
    return static_cast<QCheckBox*>(m_widget.data());
}

// As with the button, old connections go first to avoid double messages. A click by the user
// raises both signals, while SetCheck raises only toggled, and only if the state really changes.
// Code that reacts to "selectchanged" must expect it from program changes too.
void CCheckBoxUI::SetManager(CPaintManagerUI* manager)
{
    CControlUI::SetManager(manager);
    QObject::disconnect(box(), &QCheckBox::clicked, nullptr, nullptr);
    QObject::disconnect(box(), &QCheckBox::toggled, nullptr, nullptr);
    if (manager) {
        QObject::connect(box(), &QCheckBox::clicked, box(),
                         [this, manager] { manager->SendNotify(this, QStringLiteral("click")); });
        QObject::connect(box(), &QCheckBox::toggled, box(), [this, manager] {
            manager->SendNotify(this, QStringLiteral("selectchanged"));
        });
    }
}

bool CCheckBoxUI::GetCheck() const
{
    return box()->isChecked();
}

void CCheckBoxUI::SetCheck(bool checked)
{
    box()->setChecked(checked);
}

void CCheckBoxUI::SetText(const QString& text)
{
    CControlUI::SetText(text);
    box()->setText(text);
}

void CCheckBoxUI::SetAttribute(const QString& name, const QString& value)
{
    if (name == QLatin1String("selected")) {
        SetCheck(isTrue(value));
    } else if (name == QLatin1String("textcolor")) {
        const QColor color = colorFrom(value);
        if (color.isValid()) {
            QPalette palette = box()->palette();
            palette.setColor(QPalette::WindowText, color);
            box()->setPalette(palette);
        }
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

} // namespace DuiLib
