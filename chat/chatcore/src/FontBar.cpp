#include "FontBar.h"

#include "ui_fontBar.h"

#include <QColorDialog>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>

namespace {

// The toggle flags shared by every font bar of the process; all start off.
struct SharedToggles
{
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool& flag(FontBar::Toggle toggle)
    {
        switch (toggle) {
        case FontBar::Toggle::Bold:
            return bold;
        case FontBar::Toggle::Italic:
            return italic;
        case FontBar::Toggle::Underline:
            break;
        }
        return underline;
    }
};

SharedToggles& sharedToggles()
{
    static SharedToggles toggles;
    return toggles;
}

bool skinPresent()
{
    return QFile::exists(FontBar::kSkin + QStringLiteral("icon_TexBold.png"));
}

} // namespace

const QString FontBar::kSkin = QStringLiteral(":/chat/skin/chatSkin/");

FontBar::FontBar(FontFunList funs, void* context, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::fontBar>()), m_funs(funs), m_context(context)
{
    // The form fills the size box before it connects the slots by name, so
    // filling reports nothing; selecting "15" below reports it once.
    m_ui->setupUi(this);
    setStyleSheet(shownStyle(styleSheet()));
    m_ui->fontsizecomboBox->setCurrentIndex(3);
    m_ui->textcolor->setPicName(kSkin + QStringLiteral("icon_texColor"), QStringLiteral("_hover"),
                                QStringLiteral("_pressed"), QStringLiteral("PNG"));
}

FontBar::~FontBar() = default;

QString FontBar::pressedStyle(const QString& objectName, const QString& picture)
{
    return QStringLiteral(
               "QPushButton#%1{border:0px solid;background-image:url(%2%3_pressed.png);}")
        .arg(objectName, kSkin, picture);
}

QString FontBar::normalStyle(const QString& objectName, const QString& picture)
{
    return QStringLiteral("QPushButton#%1{border:0px solid;background-image:url(%2%3.png);}"
                          "QPushButton#%1:hover{background-image:url(%2%3_hover.png);}"
                          "QPushButton#%1:pressed{background-image:url(%2%3_pressed.png);}")
        .arg(objectName, kSkin, picture);
}

QString FontBar::shownStyle(const QString& style)
{
    if (skinPresent()) {
        return style;
    }
    static const QRegularExpression picture(QStringLiteral("background-image:url\\([^)]*\\);"));
    QString shown = style;
    shown.remove(picture);
    return shown;
}

void FontBar::on_fontComboBox_currentFontChanged(QFont f)
{
    if (m_funs.fontFun) {
        m_funs.fontFun(f, m_context);
    }
}

void FontBar::on_fontsizecomboBox_currentIndexChanged(QString size)
{
    if (m_funs.sizeFun) {
        m_funs.sizeFun(size, m_context);
    }
}

void FontBar::on_textcolor_clicked()
{
    if (m_colorDialog) {
        m_colorDialog->raise();
        m_colorDialog->activateWindow();
        return;
    }
    // The dialog is a child of the bar that deletes itself when closed; it
    // runs no event loop of its own, so the bar (and the chat input around
    // it) may go away while it is open and takes the dialog along, once.
    auto* dialog = new QColorDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QString());
    connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor& color) {
        if (color.isValid() && m_funs.colorFun) {
            m_funs.colorFun(color, m_context);
        }
    });
    m_colorDialog = dialog;
    dialog->open();
}

void FontBar::on_textbold_clicked()
{
    flip(Toggle::Bold, m_ui->textbold, QStringLiteral("icon_TexBold"), m_funs.boldFun);
}

void FontBar::on_textitalic_clicked()
{
    flip(Toggle::Italic, m_ui->textitalic, QStringLiteral("icon_TexItalic"), m_funs.italicFun);
}

void FontBar::on_textUnderline_clicked()
{
    flip(Toggle::Underline, m_ui->textUnderline, QStringLiteral("icon_underline"),
         m_funs.underlineFun);
}

void FontBar::flip(Toggle toggle, QPushButton* button, const QString& picture,
                   FontFunList::BoolFun callback)
{
    bool& on = sharedToggles().flag(toggle);
    on = !on;
    button->setStyleSheet(shownStyle(on ? pressedStyle(button->objectName(), picture)
                                        : normalStyle(button->objectName(), picture)));
    if (callback) {
        callback(on, m_context);
    }
}
