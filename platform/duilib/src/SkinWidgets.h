#pragma once

#include <QAbstractButton>
#include <QMargins>
#include <QProgressBar>
#include <QRect>
#include <QString>

class QPainter;

namespace DuiLib::detail {

// A picture attribute of the skin: a file below the picture folder, an
// optional cell of it (source) and optional fixed corners when stretched.
struct SkinPicture
{
    QString file;
    QRect source;
    QMargins corner;
};

SkinPicture parsePicture(const QString& text);
// Draws the picture into `target`; false (and nothing drawn) when the picture
// is missing.
bool paintPicture(QPainter& painter, const QRect& target, const QString& text);

// Paints a widget's background picture (the "duiBkImage" property) before
// the widget paints itself.
class BackgroundPainter : public QObject
{
    Q_OBJECT

public:
    explicit BackgroundPainter(QWidget* widget);
    bool eventFilter(QObject* watched, QEvent* event) override;
};
void setBackgroundPicture(QWidget* widget, const QString& text);
QString backgroundPicture(const QWidget* widget);

// A button drawn from its state pictures; without pictures it looks like a
// plain push button.
class SkinButton : public QAbstractButton
{
public:
    explicit SkinButton(QWidget* parent = nullptr);
    QString normalImage, hotImage, pushedImage, disabledImage;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A progress bar drawn from a background and a foreground picture when both
// exist.
class SkinProgress : public QProgressBar
{
public:
    explicit SkinProgress(QWidget* parent = nullptr);
    QString foreImage;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace DuiLib::detail
