// The channel broadcast editor (receivers, header, limits, prompts and the
// request that reaches the room server) and the channel freeze dialog.

#include "AudienceTestSupport.h"
#include "BoundedText.h"
#include "BroadcastEidtWidget.h"
#include "FreezeChannelWidget.h"
#include "LumoTextEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cstring>

using audiencetest::AudienceFixture;

namespace {

// Drives the broadcast editor and the freeze dialog through their child widgets, found by object
// name, and checks what each action leaves behind. An editor test ticks receiver boxes, fills the
// text edit and calls SendMessage. The outcome is then read from the recorded SetBroadcast call,
// from the text and marks stored in the manager under its broadcast mutex, and from the prompts
// the fixture collects. The freeze dialog is mostly tested alone, without a room; its last test
// uses the fixture to compare the call journal before and after.
struct Prompt
{
    QString title;
    QString text;
};

class BroadcastEditorTest : public AudienceFixture
{
protected:
    BroadcastEditorTest()
    {
        // The editor reports missing input through this function, so collecting its calls lets a
        // test count the prompts and compare their wording in the order they came.
        editor.SetPromptFunction([this](const QString& title, const QString& text) {
            prompts.push_back({title, text});
        });
    }

    template <typename T> T* part(const char* name)
    {
        return editor.findChild<T*>(QString::fromLatin1(name));
    }
    QTextEdit* edit() { return part<QTextEdit>("textEdit"); }
    void tick(bool senior, bool intermediate, bool lower)
    {
        // All three boxes are set on each call, because the editor keeps its ticks after a send
        // and a later case would otherwise inherit them.
        part<QCheckBox>("m_checkboxSenior")->setChecked(senior);
        part<QCheckBox>("m_checkboxIntermediate")->setChecked(intermediate);
        part<QCheckBox>("m_checkboxLower")->setChecked(lower);
    }
    QList<int> receivers()
    {
        // The marks are copied while the mutex is held, so the caller can compare them after it is
        // released. The comparison is by order as well as by content.
        QMutexLocker locker(&manager().m_broadcastMutex);
        return manager().m_broadcastVector.toList();
    }
    QString storedText()
    {
        QMutexLocker locker(&manager().m_broadcastMutex);
        return manager().m_strBroadcast;
    }
    // The header and the text of the message sent last.
    std::pair<QJsonObject, QString> lastMessage()
    {
        const auto calls = callsOf("SetBroadcast");
        if (calls.empty()) {
            return {};
        }
        const auto request = roomtest::recordOf<SetBroadcastRequest_s>(calls.back());
        const QString message = QString::fromUtf8(request.broadcast_msg);
        // Everything up to and including the first closing brace is parsed as the JSON header and
        // the rest is the text, so no header value may contain that brace. Without one, indexOf
        // gives -1, end becomes 0, the header is empty and the whole message comes back as text.
        const int end = message.indexOf(QLatin1Char('}')) + 1;
        return {QJsonDocument::fromJson(message.left(end).toUtf8()).object(), message.mid(end)};
    }

    BroadcastEidtWidget editor;
    std::vector<Prompt> prompts;
};

TEST_F(BroadcastEditorTest, ReceiverGroupsBecomeLevelsFlagsAndMarks)
{
    struct GroupCase
    {
        bool senior, intermediate, lower;
        std::vector<int> levels;
        const char* flags;
        QList<int> marks;
    };
    // The three forms of one choice are linked: level n sets digit n after the '#', counted from
    // 0, and gives mark n + 1. The intermediate group has levels 2 and 1, so digits 1 and 2 are
    // set and the marks are 2 and 3. Level 3 belongs to no group, so its digit stays 0 even with
    // every box ticked. Levels run downwards, marks upwards.
    const GroupCase cases[] = {
        {false, false, true, {0}, "#100000000", {1}},
        {false, true, false, {2, 1}, "#011000000", {2, 3}},
        {true, false, false, {6, 5, 4}, "#000011100", {5, 6, 7}},
        {true, true, true, {6, 5, 4, 2, 1, 0}, "#111011100", {1, 2, 3, 5, 6, 7}},
    };
    for (const GroupCase& c : cases) {
        {
            // Emptying the marks ties the later check to this case's send. The inner block ends
            // the lock, so SendMessage does not run with the mutex held.
            QMutexLocker locker(&manager().m_broadcastMutex);
            manager().m_broadcastVector.clear();
        }
        tick(c.senior, c.intermediate, c.lower);
        edit()->setPlainText(QStringLiteral("hello"));
        editor.SendMessage();
        ASSERT_FALSE(callsOf("SetBroadcast").empty());
        const auto request =
            roomtest::recordOf<SetBroadcastRequest_s>(callsOf("SetBroadcast").back());
        EXPECT_EQ(roomtest::valueOf(request.level_count), static_cast<int>(c.levels.size()));
        // Only as many entries as the case expects are compared; what lies behind them in the
        // array is not checked.
        EXPECT_EQ(std::vector<int>(manager().m_broadcastLevels,
                                   manager().m_broadcastLevels + c.levels.size()),
                  c.levels);
        EXPECT_EQ(lastMessage().first.value(QStringLiteral("l")).toString(),
                  QString::fromLatin1(c.flags));
        EXPECT_EQ(receivers(), c.marks);
        EXPECT_EQ(roomtest::valueOf(request.uid), static_cast<quint64>(kOwnUserId));
        EXPECT_EQ(roomtest::valueOf(request.channel_id), kChannelId);
    }
    EXPECT_TRUE(prompts.empty());
}

TEST_F(BroadcastEditorTest, TheHeaderCarriesColourFontAndSizeBeforeThePlainText)
{
    tick(false, false, true);
    edit()->setHtml(QStringLiteral("<b>big</b> &lt;news&gt;"));
    editor.SendMessage();
    auto [header, text] = lastMessage();
    EXPECT_EQ(header.value(QStringLiteral("c")).toString(), QStringLiteral("#000000"));
    EXPECT_EQ(header.value(QStringLiteral("s")).toInt(), 12) << "the form's 12 points";
    EXPECT_EQ(header.value(QStringLiteral("f")).toString(), edit()->font().family());
    EXPECT_EQ(text, QStringLiteral("big <news>")) << "no markup travels";
    EXPECT_EQ(
        storedText(),
        QStringLiteral("{\"c\":\"#000000\",\"f\":\"%1\",\"l\":\"#100000000\",\"s\":12}big <news>")
            .arg(edit()->font().family()))
        << "compact, keys in order, no separator";

    // A size of 20 and the colour entry of red.
    auto* sizes = part<QComboBox>("m_FontSizeCBox");
    auto* colours = part<QComboBox>("m_FontColorCBox");
    // The first send emptied the edit, so without new text the second send would only prompt.
    edit()->setPlainText(QStringLiteral("again"));
    sizes->setCurrentIndex(19);
    // Qt emits activated for a user's choice but not for setCurrentIndex, so the test emits it by
    // hand to reach the editor. Row 19 stands for 20 points.
    emit sizes->activated(19);
    // The index in colorNames() is used as the row, which holds only while the box lists the
    // colours in that same order.
    const int red = QColor::colorNames().indexOf(QStringLiteral("red"));
    colours->setCurrentIndex(red);
    emit colours->activated(red);
    EXPECT_EQ(edit()->currentCharFormat().fontPointSize(), 20.0);
    editor.SendMessage();
    header = lastMessage().first;
    EXPECT_EQ(header.value(QStringLiteral("s")).toInt(), 20);
    EXPECT_EQ(header.value(QStringLiteral("c")).toString(), QStringLiteral("#ff0000"));
}

TEST_F(BroadcastEditorTest, TheListsStartAtBlackAndTwelve)
{
    auto* sizes = part<QComboBox>("m_FontSizeCBox");
    auto* colours = part<QComboBox>("m_FontColorCBox");
    EXPECT_EQ(sizes->count(), 40);
    EXPECT_EQ(sizes->currentText(), QStringLiteral("12"));
    // A row's size is its index plus one, as row 19 giving 20 points shows, but the row's data is
    // the bare index: 11 at row 11.
    EXPECT_EQ(sizes->itemData(11).toInt(), 11);
    EXPECT_EQ(colours->count(), QColor::colorNames().size());
    EXPECT_EQ(colours->currentIndex(), 7);
    EXPECT_EQ(QColor(QColor::colorNames().at(7)), QColor(Qt::black));
    EXPECT_TRUE(part<QComboBox>("m_FontTypeCBox")->isHidden());
}

TEST_F(BroadcastEditorTest, MissingTextOrReceiversArePromptedAndNothingIsSent)
{
    // Each attempt lacks just one thing, first the text and then the receivers, so each prompt has
    // a single cause.
    editor.show();
    tick(true, false, false);
    edit()->clear();
    editor.SendMessage();
    tick(false, false, false);
    edit()->setPlainText(QStringLiteral("   ")); // spaces count as text
    editor.SendMessage();
    // A fatal check, because the lines below index both prompts.
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0].title, QStringLiteral("提示:"));
    EXPECT_EQ(prompts[0].text, QStringLiteral("请输入发送内容"));
    EXPECT_EQ(prompts[1].text, QStringLiteral("请选择马甲等级"));
    EXPECT_TRUE(callsOf("SetBroadcast").empty());
    // Neither marks nor text may be stored by a refused send, so the input has to be checked
    // before anything is written.
    EXPECT_TRUE(receivers().isEmpty());
    EXPECT_TRUE(storedText().isEmpty());
    EXPECT_TRUE(editor.isVisible()) << "the dialog stays open";
    EXPECT_EQ(edit()->toPlainText(), QStringLiteral("   "));
}

TEST_F(BroadcastEditorTest, ASendEmptiesTheTextHidesTheDialogAndKeepsTheChoice)
{
    editor.show();
    tick(true, true, false);
    edit()->setPlainText(QStringLiteral("大家好"));
    editor.SendMessage();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(edit()->toPlainText().isEmpty());
    EXPECT_EQ(lastMessage().second, QStringLiteral("大家好"));
    editor.show();
    EXPECT_TRUE(part<QCheckBox>("m_checkboxSenior")->isChecked());
    EXPECT_TRUE(part<QCheckBox>("m_checkboxIntermediate")->isChecked());
    EXPECT_FALSE(part<QCheckBox>("m_checkboxLower")->isChecked());
    part<QPushButton>("m_cancelBtn")->click();
    EXPECT_FALSE(editor.isVisible());
}

TEST_F(BroadcastEditorTest, ALongMessageIsCutAtACharacterBoundary)
{
    tick(false, false, true);
    edit()->setPlainText(QString(5000, QChar(0x4E2D))); // 15000 bytes of UTF-8
    editor.SendMessage();
    const QString stored = storedText();
    const QByteArray bytes = stored.toUtf8();
    EXPECT_LE(bytes.size(), SetBroadcastRequest::kMessageSize - 1);
    // A character takes 3 bytes here, so cutting at a boundary wastes at most 2 of the
    // kMessageSize - 1 usable bytes. The header counts towards that size too.
    EXPECT_GT(bytes.size(), SetBroadcastRequest::kMessageSize - 4);
    EXPECT_TRUE(stored.endsWith(QChar(0x4E2D))) << "no half character";
    EXPECT_EQ(QString::fromUtf8(bytes), stored);
}

TEST(BoundedText, CopiesFitTheirArrayAndKeepCharactersWhole)
{
    char target[8];
    // The filler makes any byte the copy leaves untouched visible.
    std::memset(target, 'x', sizeof(target));
    EXPECT_EQ(
        audiencelist::detail::copyUtf8Bounded(QStringLiteral("ab中文"), target, sizeof(target)),
        5u); // "ab" + one 3-byte character; the next would need byte 8
    EXPECT_STREQ(target, "ab\xE4\xB8\xAD");
    // The terminator sits at index 5, so a zero at index 7 shows that the copy also clears bytes
    // behind it.
    EXPECT_EQ(target[7], 0);
    // Three bytes and the terminator fill a size of 4 exactly.
    EXPECT_EQ(audiencelist::detail::copyUtf8Bounded(QStringLiteral("abc"), target, 4), 3u);
    EXPECT_STREQ(target, "abc");
    EXPECT_EQ(audiencelist::detail::copyUtf8Bounded(QStringLiteral("abc"), nullptr, 4), 0u);
}

TEST(FreezeChannelWidget, StartsWithTwelveHoursAndTheHint)
{
    FreezeChannelWidget dialog;
    auto* hours = dialog.findChild<QComboBox*>(QStringLiteral("m_hourComBox"));
    auto* reason = dialog.findChild<LumoTextEdit*>(QStringLiteral("m_reasonEdit"));
    QStringList entries;
    for (int i = 0; i < hours->count(); ++i) {
        entries << hours->itemText(i);
    }
    EXPECT_EQ(entries, (QStringList{"12", "24", "48", "72", "300", "9999"}));
    EXPECT_EQ(hours->currentText(), QStringLiteral("12"));
    EXPECT_EQ(dialog.GetFreezeHours(), 12);
    // The hint comes back as the edit's text, so code reading the reason gets the hint until
    // something else is entered.
    EXPECT_EQ(reason->toPlainText(), QStringLiteral("在此输入冻结房间的理由最多40个汉字"));
    EXPECT_EQ(reason->maxLength(), 40);
    EXPECT_EQ(dialog.size(), QSize(448, 229));
}

TEST(FreezeChannelWidget, ChoicesAreStoredAndReasonsLimited)
{
    FreezeChannelWidget dialog;
    auto* hours = dialog.findChild<QComboBox*>(QStringLiteral("m_hourComBox"));
    auto* reason = dialog.findChild<LumoTextEdit*>(QStringLiteral("m_reasonEdit"));
    // Each entry differs from the one selected before it, so every pass is a real change. The last
    // one, 24, is the value the empty text must leave alone.
    for (const char* entry : {"300", "9999", "24"}) {
        hours->setCurrentText(QString::fromLatin1(entry));
        EXPECT_EQ(dialog.GetFreezeHours(), QByteArray(entry).toInt());
    }
    dialog.SelectedChanged(QString()); // an empty text changes nothing
    EXPECT_EQ(dialog.GetFreezeHours(), 24);
    reason->setPlainText(QString(60, QChar(0x7406)));
    // The limit counts characters, not bytes, and also applies to text set by code: 60 go in and
    // 40 stay.
    EXPECT_EQ(reason->toPlainText().size(), 40);
}

TEST(FreezeChannelWidget, OkAndCancelHideAndKeepTheChoice)
{
    FreezeChannelWidget dialog;
    auto* hours = dialog.findChild<QComboBox*>(QStringLiteral("m_hourComBox"));
    auto* reason = dialog.findChild<LumoTextEdit*>(QStringLiteral("m_reasonEdit"));
    for (const char* button : {"m_okBtn", "m_cancelBtn", "m_closeBtn"}) {
        dialog.show();
        hours->setCurrentText(QStringLiteral("72"));
        reason->setPlainText(QStringLiteral("理由"));
        dialog.findChild<QPushButton*>(QString::fromLatin1(button))->click();
        EXPECT_FALSE(dialog.isVisible()) << button;
        dialog.show();
        EXPECT_EQ(hours->currentText(), QStringLiteral("72"));
        EXPECT_EQ(reason->toPlainText(), QStringLiteral("理由"));
        dialog.hide();
    }
}

TEST_F(BroadcastEditorTest, TheFreezeDialogSendsNothing)
{
    FreezeChannelWidget dialog;
    // The count is taken before the dialog is shown, so a call made on opening would be noticed
    // too. Comparing counts allows for calls already in the journal.
    const std::size_t before = journal().calls().size();
    dialog.show();
    dialog.OkMessage();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(journal().calls().size(), before);
}

} // namespace
