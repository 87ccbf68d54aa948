/*
 * Exercises RichTextEdit as a user and its owner would: pictures inserted by path, style setters,
 * and key presses sent to a focused editor in an active window. Pictures are stored in the
 * document as placeholder characters with an image format, and the tests read them back as text,
 * codes or HTML. Two value-parameterised tables cover the conversion to plain text and the
 * keyboard shortcuts, both on top of the same fixture.
 */
#include "RichTextEdit.h"

#include "ChatEmotion.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMovie>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <testsupport/qt/QtWait.h>

namespace {

// These paths double as image resource names in the document; their codes in plain text are [微笑]
// for this one and [大笑] for the next.
const QString kSmile = QStringLiteral(":/exp/exp/10.gif");
const QString kLaugh = QStringLiteral(":/exp/exp/01.gif");

// The editor in an active window beside a line edit that can take the focus.
class RichTextEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The layout and both widgets are children of the window, which deletes them, so the raw
        // pointers below are never deleted by hand. Waiting for activation matters because
        // hasFocus() is true only inside an active window.
        auto* layout = new QVBoxLayout(&window);
        edit = new RichTextEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The format of the character before a position.
    QTextCharFormat formatAt(int position)
    {
        // A separate cursor leaves the editor's own cursor and its current format alone. Position
        // 1 gives the format of the first character.
        QTextCursor cursor(edit->document());
        cursor.setPosition(position);
        return cursor.charFormat();
    }

    int pictureCount()
    {
        // Qt represents an inline picture in plain text by one object replacement character, so
        // counting those counts the pictures.
        return edit->document()->toPlainText().count(QChar(QChar::ObjectReplacementCharacter));
    }

    QWidget window;
    RichTextEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(RichTextEditTest, SameEmoticonThreeTimesHasOnePlayerForAllCopies)
{
    edit->addAnimation(kSmile);
    edit->addAnimation(kSmile);
    edit->addAnimation(kSmile);
    EXPECT_EQ(pictureCount(), 3);
    // Three copies in the text share one movie, since players are kept per picture and not per
    // insertion.
    ASSERT_EQ(edit->players().size(), 1);
    QMovie* player = edit->players().first();
    EXPECT_EQ(player->parent(), edit);
    EXPECT_EQ(player->cacheMode(), QMovie::CacheNone);
    EXPECT_EQ(player->state(), QMovie::Running);

    // Every copy names the same image resource, which each frame replaces.
    QTextCursor cursor(edit->document());
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().toImageFormat().name(), kSmile);
    // Waits for a later frame, so that the resource read next is one that the running player has
    // put there and not merely the first picture.
    const int first = player->currentFrameNumber();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return player->currentFrameNumber() != first; }));
    const QVariant shown = edit->document()->resource(QTextDocument::ImageResource, QUrl(kSmile));
    ASSERT_TRUE(shown.canConvert<QPixmap>());
    // QPixmap has no equality operator, hence the detour through QImage. No events are processed
    // between reading the resource and reading the player, so both show the same frame.
    EXPECT_EQ(shown.value<QPixmap>().toImage(), player->currentPixmap().toImage());

    edit->addAnimation(kLaugh);
    EXPECT_EQ(edit->players().size(), 2);
}

TEST_F(RichTextEditTest, MissingPictureIsInsertedWithoutAPlayer)
{
    // A path that cannot be loaded still takes up one character in the document, but no movie is
    // kept for it.
    edit->addAnimation(QStringLiteral("/no/such/picture.gif"));
    EXPECT_EQ(pictureCount(), 1);
    EXPECT_TRUE(edit->players().isEmpty());
}

TEST_F(RichTextEditTest, PathIsNotMarkup)
{
    // Pasted into an IMG tag, the quote in this path would close the attribute and let the rest
    // become bold text and a second picture. It must stay one picture whose name is the whole
    // string.
    const QString hostile = QStringLiteral("x'/><b>bold</b><img src='y");
    edit->addAnimation(hostile);
    EXPECT_EQ(pictureCount(), 1);
    EXPECT_EQ(edit->document()->toPlainText(), QString(QChar(QChar::ObjectReplacementCharacter)));
    EXPECT_EQ(formatAt(1).toImageFormat().name(), hostile);
}

// One row of the plain text table: fill puts content into the fixture's empty editor, and expected
// is the UTF-8 text that must come out. The label becomes part of the test's name, so it has to be
// unique and free of spaces.
struct PlainCase
{
    const char* label;
    std::function<void(RichTextEdit*)> fill;
    const char* expected;
};

class RichTextEditPlainText : public RichTextEditTest,
                              public ::testing::WithParamInterface<PlainCase>
{
};

TEST_P(RichTextEditPlainText, PicturesBecomeTheirToolTips)
{
    GetParam().fill(edit);
    EXPECT_EQ(edit->textEditToPlainText().toStdString(), std::string(GetParam().expected));
}

void type(RichTextEdit* edit, const char* text)
{
    // textCursor() returns a copy, but inserting through it edits the document and pushes the
    // editor's own cursor along, so that successive calls append. No key events are sent, which
    // keeps key handling out of these cases.
    edit->textCursor().insertText(QString::fromUtf8(text));
}

INSTANTIATE_TEST_SUITE_P(Table, RichTextEditPlainText,
                         ::testing::Values(PlainCase{"Empty", [](RichTextEdit*) {}, ""},
                                           PlainCase{"Emoticon",
                                                     [](RichTextEdit* e) {
                                                         type(e, "ab");
                                                         e->addAnimation(kSmile);
                                                         type(e, "cd");
                                                     },
                                                     "ab[微笑]cd"},
                                           PlainCase{"PictureWithoutToolTip",
                                                     [](RichTextEdit* e) {
                                                         // A picture without a tool tip vanishes from the
                                                         // result; its placeholder character must not show up
                                                         // between "ab" and "cd".
                                                         type(e, "ab");
                                                         e->addAnimation(
                                                             QStringLiteral("/no/such.png"));
                                                         type(e, "cd");
                                                     },
                                                     "abcd"},
                                           PlainCase{"AtBothEndsAndAdjacent",
                                                     [](RichTextEdit* e) {
                                                         e->addAnimation(kLaugh);
                                                         type(e, "x");
                                                         e->addAnimation(kSmile);
                                                         e->addAnimation(kSmile);
                                                     },
                                                     "[大笑]x[微笑][微笑]"},
                                           PlainCase{"LinesAndMarkupCharacters",
                                                     [](RichTextEdit* e) {
                                                         // The newline starts a new block in the document and
                                                         // has to come back as a newline. The markup
                                                         // characters must come back as typed, not as
                                                         // entities.
                                                         type(e, "a < b\n");
                                                         e->addAnimation(
                                                             QStringLiteral(":/exp/exp/46.gif"));
                                                         type(e, " & \"c\"");
                                                     },
                                                     "a < b\n[OK] & \"c\""}),
                         [](const auto& info) { return std::string(info.param.label); });

// The editor's HTML carries text and pictures through a save and reload, and
// the emoticon pictures in it turn into their codes for a message.
TEST_F(RichTextEditTest, HtmlRoundTripKeepsTextAndEmoticons)
{
    edit->textCursor().insertText(QStringLiteral("a < b & \"c\"\nd "));
    edit->addAnimation(kSmile);
    edit->addAnimation(QStringLiteral(":/exp/exp/46.gif"));
    const QString html = edit->toHtml();

    // This second editor never had addAnimation called, so whatever it knows about the pictures
    // comes from the HTML alone.
    RichTextEdit copy;
    copy.setHtml(html);
    EXPECT_EQ(copy.toPlainText(), edit->toPlainText());
    EXPECT_EQ(copy.textEditToPlainText(), QString::fromUtf8("a < b & \"c\"\nd [微笑][OK]"));

    // A plain QTextDocument knows nothing of emoticons, so the codes in its text can only come
    // from picturesToCodes.
    QTextDocument message;
    message.setHtml(ChatEmotion::picturesToCodes(html));
    EXPECT_EQ(message.toPlainText(), QString::fromUtf8("a < b & \"c\"\nd [微笑][OK]"));
}

TEST_F(RichTextEditTest, FontSettersShapeTheCurrentFont)
{
    QFont family;
    family.setFamily(QStringLiteral("DejaVu Serif"));
    family.setStyle(QFont::StyleItalic);
    // Takes both family and style from the given font; the italic set here is what
    // SetTextitalic(false) has to undo further down.
    edit->SetFontSytle(family);
    EXPECT_EQ(edit->currentFont().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(edit->currentFont().italic());

    // The size arrives as text and is applied in pixels, not points. Text that is no number, as in
    // the next call, leaves the 15 in place.
    edit->SetFontSize(QStringLiteral("15"));
    EXPECT_EQ(edit->currentFont().pixelSize(), 15);
    edit->SetFontSize(QStringLiteral("abc"));
    EXPECT_EQ(edit->currentFont().pixelSize(), 15);
    edit->SetEditFontBold(true);
    EXPECT_TRUE(edit->currentFont().bold());
    edit->SetTextitalic(false);
    EXPECT_FALSE(edit->fontItalic());
    edit->SetTextUnderline(true);
    EXPECT_TRUE(edit->fontUnderline());
    // Each setter keeps what the others chose.
    EXPECT_EQ(edit->currentFont().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(edit->currentFont().pixelSize(), 15);
    EXPECT_TRUE(edit->currentFont().bold());
    // After the setters the editor must have the keyboard focus, so that the user can go on
    // typing.
    EXPECT_TRUE(edit->hasFocus());
}

TEST_F(RichTextEditTest, InvalidColourChangesNeitherColourNorFocus)
{
    edit->SetEditFontColor(QColor(Qt::red));
    EXPECT_EQ(edit->textColor(), QColor(Qt::red));
    // Focus is moved away first; otherwise the last check could not tell whether the rejected
    // colour had pulled it back. A default-constructed QColor is invalid.
    other->setFocus();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return other->hasFocus(); }));
    edit->SetEditFontColor(QColor());
    EXPECT_EQ(edit->textColor(), QColor(Qt::red));
    EXPECT_TRUE(other->hasFocus());
}

TEST_F(RichTextEditTest, ChosenStyleStaysForEverythingTyped)
{
    // The style is chosen while the document is empty, so there is no text yet that could carry
    // it. Real key events are used afterwards, because they take the editor's current format.
    edit->SetEditFontColor(QColor(0, 128, 0));
    edit->SetFontSize(QStringLiteral("20"));
    edit->SetEditFontBold(true);
    QTest::keyClicks(edit, QStringLiteral("ab"));
    edit->addAnimation(kSmile);
    QTest::keyClicks(edit, QStringLiteral("c"));
    // Typing at the start, before the styled text, takes the style too.
    edit->moveCursor(QTextCursor::Start);
    QTest::keyClicks(edit, QStringLiteral("z"));
    ASSERT_EQ(edit->document()->toPlainText(), QStringLiteral("zab") +
                                                   QChar(QChar::ObjectReplacementCharacter) +
                                                   QStringLiteral("c"));
    // The text is now z, a, b, picture, c, and formatAt looks at the character before a position:
    // 1 is z, 2 is a, 3 is b and 5 is c. Position 4 is the picture and is left out.
    for (int position : {1, 2, 3, 5}) {
        const QTextCharFormat format = formatAt(position);
        EXPECT_EQ(format.foreground().color(), QColor(0, 128, 0)) << position;
        EXPECT_EQ(format.font().pixelSize(), 20) << position;
        EXPECT_TRUE(format.font().bold()) << position;
    }
    // Clearing everything and typing again keeps the chosen style too.
    edit->selectAll();
    // Removing the selection leaves no styled character behind from which the next one could
    // inherit its format.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QStringLiteral("q"));
    const QTextCharFormat format = formatAt(1);
    EXPECT_EQ(format.foreground().color(), QColor(0, 128, 0));
    EXPECT_EQ(format.font().pixelSize(), 20);
    EXPECT_TRUE(format.font().bold());
}

// One key press and how often each of the three signals must fire for it.
struct KeyCase
{
    const char* label;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int send;
    int emotion;
    int close;
};

class RichTextEditKeys : public RichTextEditTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(RichTextEditKeys, AltShortcutsReachTheOwnerOthersTheEditor)
{
    const KeyCase& c = GetParam();
    QSignalSpy send(edit, &RichTextEdit::SendChatInfor);
    QSignalSpy emotion(edit, &RichTextEdit::ShowEmotionWindow);
    QSignalSpy close(edit, &RichTextEdit::CloseDeskShell);
    QTest::keyClick(edit, c.key, c.modifiers);
    EXPECT_EQ(send.count(), c.send);
    EXPECT_EQ(emotion.count(), c.emotion);
    EXPECT_EQ(close.count(), c.close);
    // Rows that expect no signal say nothing about the text, because among them is the plain S,
    // which does get typed.
    if (c.send + c.emotion + c.close > 0) {
        EXPECT_TRUE(edit->document()->isEmpty()); // the key was consumed
    }
}

// The modifiers must match exactly: Ctrl+Alt+S and Shift+Alt+E contain Alt and a shortcut letter,
// yet trigger nothing.
INSTANTIATE_TEST_SUITE_P(Table, RichTextEditKeys,
                         ::testing::Values(KeyCase{"AltS", Qt::Key_S, Qt::AltModifier, 1, 0, 0},
                                           KeyCase{"AltE", Qt::Key_E, Qt::AltModifier, 0, 1, 0},
                                           KeyCase{"AltC", Qt::Key_C, Qt::AltModifier, 0, 0, 1},
                                           KeyCase{"CtrlAltS", Qt::Key_S,
                                                   Qt::ControlModifier | Qt::AltModifier, 0, 0, 0},
                                           KeyCase{"PlainS", Qt::Key_S, Qt::NoModifier, 0, 0, 0},
                                           KeyCase{"ShiftAltE", Qt::Key_E,
                                                   Qt::ShiftModifier | Qt::AltModifier, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(RichTextEditTest, PlainKeysStillType)
{
    // These are the three shortcut letters, here pressed without Alt.
    QTest::keyClicks(edit, QStringLiteral("sec"));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("sec"));
}

TEST_F(RichTextEditTest, CtrlReturnShowsTheMarkupAsTextWithoutBlocking)
{
    QTest::keyClicks(edit, QStringLiteral("<b>x</b>"));
    const QString html = edit->toHtml();
    // keyClick returns only after the key has been handled, so a box that ran its own event loop
    // would hold the test here.
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    QMessageBox* box = nullptr;
    // The editor gives no access to the box, so it is looked up among the application's visible
    // top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* candidate = qobject_cast<QMessageBox*>(w); candidate && candidate->isVisible()) {
            box = candidate;
        }
    }
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), html);
    EXPECT_EQ(box->windowTitle(), html);
    // With automatic format detection the box could render the HTML instead of showing its source.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_FALSE(box->isModal());
    box->close();
    // Carries out pending deleteLater requests now, so that a box which deletes itself on closing
    // does not linger into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
