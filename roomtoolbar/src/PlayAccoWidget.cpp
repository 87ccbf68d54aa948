#include "PlayAccoWidget.h"

#include "ui_PlayAccoWidget.h"

#include <QFileDialog>
#include <QPainter>
#include <QStandardPaths>
#include <QStyleOption>

namespace {

QString askForAccompanimentFile(QWidget* parent)
{
    return QFileDialog::getOpenFileName(
        parent, QStringLiteral("选择伴奏"),
        QStandardPaths::writableLocation(QStandardPaths::MusicLocation),
        QStringLiteral("音频文件 (*.mp3 *.wav *.wma *.ogg *.flac);;所有文件 (*)"));
}

} // namespace

PlayAccoWidget::PlayAccoWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), ui(std::make_unique<Ui::PlayAccoWidgetClass>()),
      m_fileChooser(&askForAccompanimentFile)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    setAttribute(Qt::WA_TranslucentBackground);
    InitAccomBtns();
    connect(ui->m_localAccomWidget, &AccomBtnWidget::clicked, this,
            &PlayAccoWidget::chooseLocalFile);
}

PlayAccoWidget::~PlayAccoWidget() = default;

void PlayAccoWidget::InitAccomBtns()
{
    const QColor normal(255, 255, 255, 255);
    const QColor hover(220, 240, 250, 255);
    struct Choice
    {
        AccomBtnWidget* widget;
        const char* picture;
        QString text;
        bool menu;
    };
    const Choice choices[] = {
        {ui->m_currAccomWidget, ":/ShowToolBarWidget/pic_nowaccompanimen",
         QStringLiteral("当前伴奏"), false},
        {ui->m_playerWidget, ":/ShowToolBarWidget/pic_player", QStringLiteral("播放器"), true},
        {ui->m_localAccomWidget, ":/ShowToolBarWidget/pic_local", QStringLiteral("本地伴奏"),
         false},
    };
    for (const Choice& choice : choices) {
        choice.widget->SetPic(QString::fromLatin1(choice.picture));
        choice.widget->SetText(choice.text);
        choice.widget->SetMenuBtnVisible(choice.menu);
        choice.widget->SetNormalColor(normal);
        choice.widget->SetHoverColor(hover);
    }
}

void PlayAccoWidget::SetFileChooser(FileChooser chooser)
{
    m_fileChooser = std::move(chooser);
}

void PlayAccoWidget::chooseLocalFile()
{
    if (!m_fileChooser) {
        return;
    }
    const QString file = m_fileChooser(this);
    if (!file.isEmpty()) {
        m_localFile = file;
    }
}

void PlayAccoWidget::focusOutEvent(QFocusEvent*)
{
    // Losing the focus does not hide the chooser; the tool bar does.
}

void PlayAccoWidget::paintEvent(QPaintEvent* event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
}
