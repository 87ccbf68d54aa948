#pragma once

// Small helpers shared by the widget tests: pictures of one colour written
// into a temporary folder, pointer enter and leave, and reading back what a
// widget painted.

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

namespace uikit_test {

// Writes a picture of one colour as <folder>/<name>.png and returns its
// path without the extension when bare is true, else with it.
inline QString writePicture(const QDir& folder, const QString& name, const QColor& color,
                            const QSize& size = QSize(20, 10), bool bare = false)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    const QString file = folder.filePath(name + QStringLiteral(".png"));
    if (!image.save(file, "PNG")) {
        return QString();
    }
    return bare ? folder.filePath(name) : file;
}

// Collects the messages Qt and our code log while it lives.
class MessageCatcher
{
public:
    MessageCatcher() { m_previous = qInstallMessageHandler(&MessageCatcher::handle); }
    ~MessageCatcher() { qInstallMessageHandler(m_previous); }
    MessageCatcher(const MessageCatcher&) = delete;
    MessageCatcher& operator=(const MessageCatcher&) = delete;

    static QStringList& messages()
    {
        static QStringList list;
        return list;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        messages().append(text);
    }

    QtMessageHandler m_previous = nullptr;
};

inline void sendEnter(QWidget* widget)
{
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(widget, &enter);
}

inline void sendLeave(QWidget* widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

// The colour the widget paints at its centre.
inline QColor paintedCenter(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace uikit_test
