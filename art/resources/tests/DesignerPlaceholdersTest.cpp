// No text that the form designer puts into a new form ("TextLabel",
// "PushButton", a window titled "Form") reaches the screen: every window of
// the client, built and shown as the program shows it, is walked for the texts
// of its visible labels and buttons and for its title.

#include "Gallery.h"
#include "GalleryWalk.h"
#include "UiFonts.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

const char* const kPlaceholders[] = {"TextLabel",   "PushButton", "Form",
                                     "MainWindow",  "Dialog",     "CheckBox",
                                     "RadioButton", "ToolButton", "GroupBox"};

bool isPlaceholder(const QString& text)
{
    for (const char* placeholder : kPlaceholders) {
        if (text == QLatin1String(placeholder))
            return true;
    }
    return false;
}

// A window title that is the program's own name for the window (its class,
// as the form designer fills it in) rather than a name for a person: seen in
// the task bar and the window list.
bool isInternalTitle(const QWidget* window)
{
    const QString title = window->windowTitle();
    if (title.isEmpty())
        return false;
    for (const QMetaObject* meta = window->metaObject(); meta; meta = meta->superClass()) {
        if (title == QLatin1String(meta->className()))
            return true;
    }
    return title + QLatin1String("Class") == window->objectName();
}

// "where: text" for every placeholder the window shows. A part of a window
// (`isPart`: the gallery shows it alone) has no title of its own on the screen.
QStringList placeholdersOf(QWidget* window, bool isPart = false)
{
    QStringList found;
    const auto where = [](const QWidget* widget) {
        return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
               widget->objectName();
    };
    if (!isPart && (isPlaceholder(window->windowTitle()) || isInternalTitle(window)))
        found << where(window) + QStringLiteral(" (title): ") + window->windowTitle();
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(window))
            continue;
        // A window of its own (a tip, a pop-up) shows its title in the window list.
        if (child->isWindow() && (isPlaceholder(child->windowTitle()) || isInternalTitle(child)))
            found << where(child) + QStringLiteral(" (title): ") + child->windowTitle();
        QString text;
        if (const auto* label = qobject_cast<QLabel*>(child))
            text = label->text();
        else if (const auto* button = qobject_cast<QAbstractButton*>(child))
            text = button->text();
        if (isPlaceholder(text))
            found << where(child) + QStringLiteral(": ") + text;
    }
    return found;
}

} // namespace

class DesignerPlaceholdersTest : public ::testing::Test
{
protected:
    // The client's fonts, installed before the windows are built.
    DesignerPlaceholdersTest() : m_fonts((UiFonts::install(), true)) {}

    bool m_fonts;
    Gallery m_gallery;
};

TEST_F(DesignerPlaceholdersTest, NoWindowShowsAFormsPlaceholder)
{
    const int windows = forEachGalleryWindow(m_gallery, [](const Gallery::Window& window) {
        // The room's panels, the cards and the chat views are parts of the
        // room window; the gallery shows each alone.
        const bool part = window.name.startsWith(QLatin1String("room-")) ||
                          window.name.startsWith(QLatin1String("card-")) ||
                          window.name.startsWith(QLatin1String("chat-"));
        const QStringList found = placeholdersOf(window.widget, part);
        EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
    });
    EXPECT_GT(windows, 30);
}

TEST(DesignerPlaceholdersCheck, FindsAPlaceholderOnlyWhereItIsShown)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Form"));
    auto* shown = new QLabel(QStringLiteral("TextLabel"), &window);
    shown->setObjectName(QStringLiteral("shown"));
    auto* hidden = new QLabel(QStringLiteral("TextLabel"), &window);
    hidden->setObjectName(QStringLiteral("hidden"));
    hidden->hide();
    const QStringList found = placeholdersOf(&window);
    EXPECT_EQ(found.join(QLatin1Char('|')).toStdString(),
              "QWidget  (title): Form|QLabel shown: TextLabel");

    // A window titled with its own class name, or its form's name.
    QWidget named;
    named.setWindowTitle(QStringLiteral("QWidget"));
    EXPECT_EQ(placeholdersOf(&named).size(), 1);
    named.setObjectName(QStringLiteral("RecentWidgetClass"));
    named.setWindowTitle(QStringLiteral("RecentWidget"));
    EXPECT_EQ(placeholdersOf(&named).size(), 1);
    named.setWindowTitle(QStringLiteral("最近访问"));
    EXPECT_TRUE(placeholdersOf(&named).isEmpty());
}
