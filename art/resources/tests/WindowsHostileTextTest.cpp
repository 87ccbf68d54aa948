// Every window of the client with every text that users or the service write
// marked by a hostile name: walking each window's widget tree after the data
// arrived, a person sees the name exactly as written wherever it is shown --
// in labels, buttons, text edits, list and tree items, window titles and tool
// tips -- and no widget reads it as markup or shows it escaped. (A "<b>" that
// turns text bold could as well be an "<img src=file:///...>" that loads a
// local file, or a "<font size=7>" that fills the card.)

#include "Gallery.h"
#include "GalleryWalk.h"
#include "GallerySample.h"
#include "UiFonts.h"
#include "testsupport/qt/ShownText.h"

#include <QCoreApplication>
#include <QSet>

#include <gtest/gtest.h>

namespace {

const QString kHostile = QStringLiteral("<b>M&amp;</b>");
const QString kTag = QStringLiteral("<b>");

// The windows that show some of the marked texts as text of their own widgets
// (the others show them in web pages, pictures or not at all).
const char* const kShowingWindows[] = {
    "room-window",          "room-panel",     "room-micline",
    "room-audience",        "card-anchor",    "card-activeuser",
    "card-anchorteam",      "dialog-tickout", "update-progress-halfway",
    "update-progress-done",
};

bool markOutsideTexts()
{
    UiFonts::install();
    gallery_sample::setOutsideTextMark(kHostile);
    return true;
}

} // namespace

class WindowsHostileTextTest : public ::testing::Test
{
protected:
    // The client's fonts and the marked sample, before the windows are built.
    WindowsHostileTextTest() : m_marked(markOutsideTexts()) {}
    ~WindowsHostileTextTest() override { gallery_sample::setOutsideTextMark(QString()); }

    bool m_marked;
    Gallery m_gallery;
};

TEST_F(WindowsHostileTextTest, EveryWindowShowsOutsideTextsAsWritten)
{
    QSet<QString> showing;
    const int windows = forEachGalleryWindow(m_gallery, [&showing](const Gallery::Window& window) {
        testsupport::ShownText shown;
        testsupport::inspectShownText(window.widget, kHostile, kTag, shown);
        EXPECT_TRUE(shown.readAsMarkup.isEmpty())
            << shown.readAsMarkup.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(shown.shownEscaped.isEmpty())
            << shown.shownEscaped.join(QLatin1Char('\n')).toStdString();
        if (shown.seenLiterally)
            showing.insert(window.name);
    });
    EXPECT_GT(windows, 30);
    for (const char* name : kShowingWindows) {
        EXPECT_TRUE(showing.contains(QLatin1String(name)))
            << name << " does not show the marked texts as written";
    }
}
