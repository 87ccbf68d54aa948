/*
 * Drives a ToningWidget as a user would, with key presses, mouse clicks and ticked boxes, and
 * compares what it shows with what its getters return. Each test builds a new pop-up on top of the
 * ToolBarTest fixture, so captures start again from key 67 and button 1. Child widgets are looked
 * up by object name, so a renamed one breaks the tests at run time, not at compile time. Later
 * tests also watch the signal hubs, the relay and the working folder, to tell choices that stay in
 * the pop-up from those that leave it.
 */
#include "ToningWidget.h"

#include "AdvancesLabel.h"
#include "GlobalSignal.h"
#include "LumoCheckBox.h"
#include "LumoLineEditEx.h"
#include "LumoRadioButton.h"
#include "ToolBarTestSupport.h"
#include "TryMicWgt.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// The base class is constructed first, so the home folder, the relay and the room state are in
// place before m_popup is built, and m_popup is gone before they are put back.
class ToningWidgetTest : public ToolBarTest
{
protected:
    // Searches the whole tree below the pop-up and gives null unless both the name and the type T
    // match; callers use the result unchecked.
    template <typename T> T* child(const char* name) const
    {
        return m_popup.findChild<T*>(QString::fromLatin1(name));
    }
    LumoLineEditEx* keyBox() const { return child<LumoLineEditEx>("m_keylineEdit"); }
    LumoLineEditEx* mouseBox() const { return child<LumoLineEditEx>("m_mouselineEdit"); }
    void choose(const char* radio) const { child<LumoRadioButton>(radio)->click(); }
    // A key press as the platform delivers it, with its native scan code.
    void pressKey(int key, quint32 scanCode, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Built by hand because QTest::keyClick cannot set a native scan code; the two zeros after
        // it are the native virtual key and the native modifiers.
        QKeyEvent press(QEvent::KeyPress, key, modifiers, scanCode, 0, 0);
        QCoreApplication::sendEvent(keyBox(), &press);
    }

    ToningWidget m_popup;
};

TEST_F(ToningWidgetTest, StartsWithKeyTalkTheDefaultCaptureAndNoOption)
{
    EXPECT_TRUE(child<LumoRadioButton>("m_keyTalkRioBtn")->isChecked());
    EXPECT_EQ(m_popup.CurrentTalkModeButton(), child<LumoRadioButton>("m_keyTalkRioBtn"));
    EXPECT_EQ(keyBox()->text(), QStringLiteral("C"));
    EXPECT_EQ(mouseBox()->text(), QStringLiteral("左键"));
    // 67 is Qt::Key_C and 1 is Qt::LeftButton, so the stored codes agree with the two names shown.
    EXPECT_EQ(m_popup.CapturedKey(), 67);
    EXPECT_EQ(m_popup.CapturedMouseButton(), 1);
    EXPECT_TRUE(keyBox()->isReadOnly());
    EXPECT_EQ(keyBox()->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(mouseBox()->contextMenuPolicy(), Qt::NoContextMenu);
    for (LumoCheckBox* box : m_popup.findChildren<LumoCheckBox*>()) {
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    }
    EXPECT_FALSE(m_popup.EchoCancellation() || m_popup.VoiceChange() || m_popup.NoiseReduction() ||
                 m_popup.MicBoost() || m_popup.Reverb());
    // A child of a hidden window is never visible, so without show() the two isVisible() checks
    // below would pass whatever the form does.
    m_popup.show();
    EXPECT_FALSE(child<QLabel>("label")->isVisible());
    EXPECT_FALSE(child<QComboBox>("comboBox")->isVisible());
    EXPECT_EQ(child<QComboBox>("comboBox")->count(), 0);
    EXPECT_TRUE(m_popup.windowFlags().testFlag(Qt::FramelessWindowHint));
}

struct KeyCase
{
    int key;
    quint32 scanCode;
    Qt::KeyboardModifiers modifiers;
    const char* shown; // null: the shown name stays
};

// One Qt key can have several names: Key_7 with scan code 8 or 16 is "7", with 71 it is "Num 7",
// and the keypad modifier gives "Num 7" even with 16. For a key without a name, such as F13, the
// box keeps its old text while CapturedKey() still takes the new code.
TEST_F(ToningWidgetTest, KeyCaptureShowsTheKeyNameAndKeepsTheKeyCode)
{
    const KeyCase cases[] = {
        {Qt::Key_F5, 0, Qt::NoModifier, "F5"},
        {Qt::Key_Q, 0, Qt::NoModifier, "Q"},
        {Qt::Key_7, 8, Qt::NoModifier, "7"},          // main row, Windows numbering
        {Qt::Key_7, 16, Qt::NoModifier, "7"},         // main row, X11 numbering
        {Qt::Key_7, 71, Qt::NoModifier, "Num 7"},     // keypad
        {Qt::Key_7, 16, Qt::KeypadModifier, "Num 7"}, // marked as keypad
        {Qt::Key_0, 11, Qt::NoModifier, "0"},
        {Qt::Key_Minus, 12, Qt::NoModifier, "-"},
        {Qt::Key_Minus, 74, Qt::NoModifier, "Num -"},
        {Qt::Key_Period, 52, Qt::NoModifier, "."},
        {Qt::Key_Slash, 0, Qt::NoModifier, "Num /"},
        {Qt::Key_Plus, 78, Qt::NoModifier, "+"},
        {Qt::Key_Plus, 13, Qt::NoModifier, "+"},
        {Qt::Key_Asterisk, 55, Qt::NoModifier, "*"},
        {Qt::Key_Shift, 42, Qt::NoModifier, "Left Shift"},
        {Qt::Key_Shift, 54, Qt::NoModifier, "Right Shift"},
        {Qt::Key_Control, 29, Qt::NoModifier, "Left Ctrl"},
        {Qt::Key_Control, 285, Qt::NoModifier, "Right Ctrl"},
        {Qt::Key_Meta, 347, Qt::NoModifier, "Left Windows"},
        {Qt::Key_Meta, 348, Qt::NoModifier, "Right Windows"},
        {Qt::Key_Alt, 56, Qt::NoModifier, "Left Alt"},
        {Qt::Key_Alt, 312, Qt::NoModifier, "Right Alt"},
        {Qt::Key_Apostrophe, 40, Qt::NoModifier, "、"},
        {Qt::Key_Return, 28, Qt::NoModifier, "Enter"},
        {Qt::Key_Enter, 284, Qt::NoModifier, "Num Enter"},
        {Qt::Key_Backslash, 43, Qt::NoModifier, "\\"},
        {Qt::Key_QuoteLeft, 41, Qt::NoModifier, "`"},
        {Qt::Key_ScrollLock, 70, Qt::NoModifier, "ScrollLock"},
        {Qt::Key_F13, 100, Qt::NoModifier, nullptr},
        {Qt::Key_Menu, 349, Qt::NoModifier, nullptr},
    };
    for (const KeyCase& c : cases) {
        // The text is no key's name, so a box the press left alone can be told from one it
        // rewrote, and no row depends on the row before.
        keyBox()->setText(QStringLiteral("before"));
        pressKey(c.key, c.scanCode, c.modifiers);
        const QString expected = c.shown ? QString::fromUtf8(c.shown) : QStringLiteral("before");
        EXPECT_EQ(keyBox()->text(), expected) << "key " << c.key << " scan " << c.scanCode;
        EXPECT_EQ(m_popup.CapturedKey(), c.key);
    }
}

// Unlike pressKey, keyClick also sends the release, which must not undo the capture, and it
// carries no scan code.
TEST_F(ToningWidgetTest, KeyCaptureThroughTypedKeys)
{
    QTest::keyClick(keyBox(), Qt::Key_F2);
    EXPECT_EQ(keyBox()->text(), QStringLiteral("F2"));
    EXPECT_EQ(m_popup.CapturedKey(), static_cast<int>(Qt::Key_F2));
    QTest::keyClick(keyBox(), Qt::Key_Space);
    EXPECT_EQ(keyBox()->text(), QStringLiteral("Space"));
}

struct MouseCase
{
    Qt::MouseButton button;
    const char* shown; // null: the shown name stays
};

TEST_F(ToningWidgetTest, MouseCaptureShowsTheButtonNameAndKeepsTheButton)
{
    choose("m_mouseTalkRioBtn");
    // The left button is the starting capture, so it comes after two others; as the first row its
    // code check would pass without any capture.
    const MouseCase cases[] = {
        {Qt::RightButton, "右键"}, {Qt::MiddleButton, "中键"},   {Qt::LeftButton, "左键"},
        {Qt::BackButton, nullptr}, {Qt::ForwardButton, nullptr},
    };
    for (const MouseCase& c : cases) {
        mouseBox()->setText(QStringLiteral("before"));
        QTest::mousePress(mouseBox(), c.button);
        QTest::mouseRelease(mouseBox(), c.button);
        const QString expected = c.shown ? QString::fromUtf8(c.shown) : QStringLiteral("before");
        EXPECT_EQ(mouseBox()->text(), expected) << "button " << c.button;
        EXPECT_EQ(m_popup.CapturedMouseButton(), static_cast<int>(c.button));
    }
}

TEST_F(ToningWidgetTest, EachCaptureBoxListensOnlyInItsOwnTalkMode)
{
    const char* const notKey[] = {"m_mouseTalkRioBtn", "m_freeTalkRioBtn"};
    for (const char* radio : notKey) {
        choose(radio);
        pressKey(Qt::Key_F7, 0);
        EXPECT_EQ(keyBox()->text(), QStringLiteral("C")) << radio; // as it started
        EXPECT_EQ(m_popup.CapturedKey(), 67) << radio;
    }
    const char* const notMouse[] = {"m_keyTalkRioBtn", "m_freeTalkRioBtn"};
    for (const char* radio : notMouse) {
        choose(radio);
        // The right button, because a wrongly captured left press would look just like the
        // starting state.
        QTest::mouseClick(mouseBox(), Qt::RightButton);
        EXPECT_EQ(mouseBox()->text(), QStringLiteral("左键")) << radio;
        EXPECT_EQ(m_popup.CapturedMouseButton(), 1) << radio;
    }
    // The pop-up's own presses do nothing either.
    choose("m_keyTalkRioBtn");
    // Key talk is on here, so F8 is ignored because of the widget that receives it, not because of
    // the mode.
    QTest::keyClick(&m_popup, Qt::Key_F8);
    EXPECT_EQ(m_popup.CapturedKey(), 67);
    EXPECT_TRUE(child<LumoRadioButton>("m_keyTalkRioBtn")->isChecked());
    EXPECT_FALSE(child<LumoRadioButton>("m_mouseTalkRioBtn")->isChecked());
}

TEST_F(ToningWidgetTest, TickingABoxFlipsOnlyItsOwnFlag)
{
    struct Option
    {
        const char* box;
        bool (ToningWidget::*flag)() const;
    };
    const Option options[] = {
        {"m_ecCallChkBox", &ToningWidget::EchoCancellation},
        {"m_chgSoundChkBox", &ToningWidget::VoiceChange},
        {"m_noiceRedChkBox", &ToningWidget::NoiseReduction},
        {"m_enforceChkBox", &ToningWidget::MicBoost},
        {"m_soundMixChkBox", &ToningWidget::Reverb},
    };
    m_popup.show();
    for (const Option& ticked : options) {
        // QTest clicks the centre of a widget by default, and a check box wider than its mark and
        // text can ignore a click there; hence the point near the left edge.
        QTest::mouseClick(child<LumoCheckBox>(ticked.box), Qt::LeftButton, Qt::NoModifier,
                          QPoint(5, 5));
        // Both loops must bind references into the same array: the address comparison is true for
        // the ticked row alone, and copies would make it false throughout.
        for (const Option& option : options) {
            EXPECT_EQ((m_popup.*option.flag)(), &option == &ticked)
                << "ticked " << ticked.box << ", flag of " << option.box;
        }
        // Unticks the box again, so the next round starts with all five flags false.
        QTest::mouseClick(child<LumoCheckBox>(ticked.box), Qt::LeftButton, Qt::NoModifier,
                          QPoint(5, 5));
        EXPECT_FALSE((m_popup.*ticked.flag)()) << ticked.box;
    }
}

TEST_F(ToningWidgetTest, ChoicesAreNeitherStoredNorSentNorPostedToTheAudioSide)
{
    tbtest::OwnSignalsSpy hub(DataIntActGlobalSignal::instance());
    tbtest::OwnSignalsSpy global(GlobalSignal::instance());
    // With no signals watched, emitted() would be empty too and the checks at the end would prove
    // nothing, so the test stops here.
    ASSERT_GT(hub.watched(), 20);
    ASSERT_GT(global.watched(), 5);
    QSignalSpy deviceChanges(&m_popup, &ToningWidget::signal_DeviceChange);
    const QStringList filesBefore = tbtest::filesBelow(folder());

    m_popup.show();
    // The order follows the talk modes: G is captured while key talk is still on, the middle
    // button after the switch to mouse talk.
    pressKey(Qt::Key_G, 34);
    choose("m_mouseTalkRioBtn");
    QTest::mouseClick(mouseBox(), Qt::MiddleButton);
    choose("m_freeTalkRioBtn");
    for (LumoCheckBox* box : m_popup.findChildren<LumoCheckBox*>()) {
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }
    // Closing and reopening must neither send or store the choices nor lose them.
    m_popup.hide();
    m_popup.show();
    QCoreApplication::processEvents();

    // Shows that the choices did take hold; otherwise the silence checked below would mean little.
    EXPECT_TRUE(m_popup.Reverb() && m_popup.MicBoost() && m_popup.EchoCancellation());
    EXPECT_EQ(m_popup.CapturedKey(), static_cast<int>(Qt::Key_G));
    EXPECT_EQ(m_popup.CapturedMouseButton(), static_cast<int>(Qt::MiddleButton));
    EXPECT_TRUE(tbtest::posted().empty());
    EXPECT_EQ(QByteArray(AvBridge::CreateInstance()->GetAudioDevice()), QByteArray("Microphone"));
    EXPECT_EQ(deviceChanges.count(), 0);
    EXPECT_EQ(hub.emitted(), QStringList());
    EXPECT_EQ(global.emitted(), QStringList());
    // Nothing written: not in the working folder, the home or the
    // configuration folder (the fixture points both into the working folder).
    EXPECT_EQ(tbtest::filesBelow(folder()), filesBefore);
}

TEST_F(ToningWidgetTest, ActivatedDeviceGoesToTheRelayBeforeTheSignal)
{
    QByteArray seen;
    // Reads the relay from inside the signal, as a receiver would: had the signal come first, seen
    // would hold the fixture's "Microphone".
    QObject::connect(&m_popup, &ToningWidget::signal_DeviceChange,
                     [&seen] { seen = AvBridge::CreateInstance()->GetAudioDevice(); });
    auto* devices = child<QComboBox>("comboBox");
    devices->addItem(QStringLiteral("耳机麦克风"));
    // Emitted by hand, since QComboBox sends textActivated for a user's choice and not when code
    // changes the index.
    emit devices->textActivated(devices->itemText(0));
    // In the media engine's encoding, as the room panel stores names too.
    EXPECT_EQ(seen, QStringLiteral("耳机麦克风").toLocal8Bit());
}

TEST_F(ToningWidgetTest, TestButtonShowsRestoresAndActivatesTheWizardWhereItWasLeft)
{
    auto* testButton = child<QPushButton>("m_micTextBtn");
    m_popup.show();
    QTest::mouseClick(testButton, Qt::LeftButton); // no wizard handed over: nothing
    TryMicWgt wizard;
    m_popup.SetTryMicWgt(&wizard);
    QTest::mouseClick(testButton, Qt::LeftButton);
    EXPECT_TRUE(wizard.isVisible());
    wizard.slot_Cancel_clicked(); // second test page
    wizard.showMinimized();
    // Needed for the next click to mean anything: a wizard that was never minimised would pass the
    // isMinimized() check untouched.
    ASSERT_TRUE(wizard.isMinimized());
    QTest::mouseClick(testButton, Qt::LeftButton);
    EXPECT_FALSE(wizard.isMinimized());
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(wizard.CurrentPage(), TryMicWgt::SecondTest);
}

TEST_F(ToningWidgetTest, AdvancedLabelAsksForTheAdvancedSettings)
{
    QSignalSpy asks(DataIntActGlobalSignal::instance(), &DataIntActGlobalSignal::MicAVSeting);
    auto* advanced = child<AdvancesLabel>("m_seniorLabel");
    EXPECT_TRUE(advanced->text().contains(QStringLiteral("高级》")));
    m_popup.show();
    // A press without a release: the request has to go out on the press itself.
    QTest::mousePress(advanced, Qt::LeftButton);
    EXPECT_EQ(asks.count(), 1);
}

} // namespace
