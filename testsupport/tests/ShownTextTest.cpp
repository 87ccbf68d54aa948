// The walk that hostile-text tests run over a window finds markup read or
// text escaped on every kind of place that shows text, and passes the same
// text shown as written.

#include "testsupport/qt/ShownText.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Holds a tag and an entity, so the three outcomes look different: read as markup it shows a bold
// "M&", as written it shows every character, and escaped it shows "&lt;b&gt;" and so on.
const QString kName = QStringLiteral("<b>M&amp;</b>");
const QString kTag = QStringLiteral("<b>");

// What a user would see in the place under test, and so which of the walk's lists must be filled.
enum class Seen
{
    AsWritten,
    AsMarkup,
    Escaped
};

struct ShownCase
{
    const char* what;
    std::function<void(QWidget& window)> fill;
    Seen expected;
};

// Puts the leaf one level below a top-level item, so a walk that stops at the top level would miss
// it. The tree belongs to the window and the items to the tree.
QTreeWidget* treeIn(QWidget& window)
{
    auto* tree = new QTreeWidget(&window);
    auto* branch = new QTreeWidgetItem(tree, QStringList{QStringLiteral("好友")});
    new QTreeWidgetItem(branch, QStringList{QStringLiteral("friend")});
    return tree;
}

} // namespace

// Each case fills a fresh window with one kind of place and runs the walk over it. Both lists are
// compared in both directions, so a false alarm fails the test just as a missed finding does.
TEST(ShownTextTest, FindsMarkupAndEscapesOnEveryKindOfPlace)
{
    const QString escaped = kName.toHtmlEscaped();
    const ShownCase cases[] = {
        {"plain label",
         [](QWidget& w) {
             auto* label = new QLabel(&w);
             label->setTextFormat(Qt::PlainText);
             label->setText(kName);
         },
         Seen::AsWritten},
        {"auto label", [](QWidget& w) { new QLabel(kName, &w); }, Seen::AsMarkup},
        {"plain label given escaped text",
         [escaped](QWidget& w) {
             // A label set to plain text does not decode entities, so text escaped beforehand
             // shows them to the user.
             auto* label = new QLabel(&w);
             label->setTextFormat(Qt::PlainText);
             label->setText(escaped);
         },
         Seen::Escaped},
        {"button", [](QWidget& w) { new QPushButton(kName, &w); }, Seen::AsWritten},
        {"line edit", [](QWidget& w) { new QLineEdit(kName, &w); }, Seen::AsWritten},
        {"text edit, plain", [](QWidget& w) { (new QTextEdit(&w))->setPlainText(kName); },
         Seen::AsWritten},
        {"text edit, html", [](QWidget& w) { (new QTextEdit(&w))->setHtml(kName); },
         Seen::AsMarkup},
        {"window title", [](QWidget& w) { w.setWindowTitle(kName); }, Seen::AsWritten},
        {"window title escaped", [escaped](QWidget& w) { w.setWindowTitle(escaped); },
         Seen::Escaped},
        {"list item", [](QWidget& w) { (new QListWidget(&w))->addItem(kName); }, Seen::AsWritten},
        {"tree item's tool tip",
         [](QWidget& w) {
             // The cell and its tool tip get the same string. The cell draws it as written, but a
             // tool tip guesses the format from the text, so the finding comes from the tool tip.
             QTreeWidgetItem* leaf = treeIn(w)->topLevelItem(0)->child(0);
             leaf->setText(0, kName);
             leaf->setToolTip(0, kName);
         },
         Seen::AsMarkup},
        {"tool tip escaped once",
         [escaped](QWidget& w) {
             (new QLabel(QStringLiteral("x"), &w))
                 ->setToolTip(QStringLiteral("<qt>") + escaped + QStringLiteral("</qt>"));
         },
         Seen::AsWritten},
        {"tool tip as written", [](QWidget& w) { (new QLabel(&w))->setToolTip(kName); },
         Seen::AsMarkup},
    };
    for (const ShownCase& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        c.fill(window);
        testsupport::ShownText shown;
        testsupport::inspectShownText(&window, kName, kTag, shown);
        EXPECT_EQ(!shown.readAsMarkup.isEmpty(), c.expected == Seen::AsMarkup)
            << shown.readAsMarkup.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(!shown.shownEscaped.isEmpty(), c.expected == Seen::Escaped)
            << shown.shownEscaped.join(QLatin1Char('\n')).toStdString();
        // Two empty lists would also result from a walk that never reached the place, so these
        // cases must show that the text was found.
        if (c.expected == Seen::AsWritten) {
            EXPECT_TRUE(shown.seenLiterally);
        }
    }
}

// The same walk finds labels whose text does not fit them: a line wider than
// the label, or more lines than its height holds; a text shortened with "…"
// to the label's width, or short enough, passes.
TEST(ShownTextTest, FindsLabelsWhoseTextDoesNotFit)
{
    // Far too wide for the label of 120 pixels used below: it would fit only if a W took two
    // pixels or less.
    const QString longWord = QString(60, QLatin1Char('W'));
    const QString words = QStringLiteral("word ").repeated(30);
    struct FitCase
    {
        const char* what;
        std::function<void(QLabel& label)> fill;
        bool cut;
    };
    const FitCase cases[] = {
        {"short text", [](QLabel& l) { l.setText(QStringLiteral("short")); }, false},
        {"long line", [&](QLabel& l) { l.setText(longWord); }, true},
        {"long line elided to the width",
         [&](QLabel& l) {
             // Depends on the label's final width, which is why the geometry is set before the
             // case is filled in.
             l.setText(l.fontMetrics().elidedText(longWord, Qt::ElideRight, l.width()));
         },
         false},
        {"wrapped words, tall enough",
         [&](QLabel& l) {
             // Even with one word to a line, three words need no more than the three lines the
             // label has.
             l.setWordWrap(true);
             l.setText(QStringLiteral("word ").repeated(3));
         },
         false},
        {"wrapped words, more lines than the height holds",
         [&](QLabel& l) {
             // Thirty words on three lines would take ten words to a line, more than 120 pixels
             // hold.
             l.setWordWrap(true);
             l.setText(words);
         },
         true},
        {"wrapped, one word wider than the label",
         [&](QLabel& l) {
             // Wrapping breaks between words, so a single long word still runs past the edge
             // although wrapping is on.
             l.setWordWrap(true);
             l.setText(longWord);
         },
         true},
        {"rich text wider than the label",
         [&](QLabel& l) {
             // The tags take no room on screen; it is the text between them that is too wide.
             l.setTextFormat(Qt::RichText);
             l.setText(QStringLiteral("<b>") + longWord + QStringLiteral("</b>"));
         },
         true},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.resize(300, 200);
        auto* label = new QLabel(&window);
        // No layout manages the window, so the label keeps this size whatever text it gets: 120
        // pixels wide and three lines of its own font high, which follows the machine's font.
        label->setGeometry(10, 10, 120, 3 * label->fontMetrics().height());
        window.show();
        c.fill(*label);
        testsupport::ShownText shown;
        // Only cutOff is checked here, so the name and tag passed in do not matter to the result.
        testsupport::inspectShownText(&window, QStringLiteral("x"), kTag, shown);
        EXPECT_EQ(!shown.cutOff.isEmpty(), c.cut) << shown.cutOff.join(QLatin1Char('\n')).toStdString();
    }
}
