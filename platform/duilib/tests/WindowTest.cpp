/*
 * Builds a small skin archive in memory, opens a real window from it and checks the widgets,
 * notifications, posted messages, closing, pictures and animation that result. The skin is
 * registered once for the suite through static calls of the paint manager; each test then gets its
 * own window, created and shown before the test body runs. The window subclass mostly records what
 * it is called with, so a test acts on a widget or posts a message and then reads those records.
 * Posted messages and the final message arrive only while events are being processed, so tests
 * that expect them have to wait or run the message loop.
 */
#include "UIlib.h"
#include "ZipBuilder.h"
#include "testsupport/qt/PngBytes.h"
#include "testsupport/qt/QtWait.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace DuiLib;

namespace {

// The style carries a name and a text of its own. A control that uses it can be found as
// "sysBtn_close", and the text "x" is there to be overridden by the control.
const char kCommon[] = R"(<Common>
  <Font id="big" name="Sans" size="18" bold="true"/>
  <Style id="closeStyle" name="sysBtn_close" width="39" height="20" text="x"/>
</Common>)";

// Tests depend on the numbers and names here: root has two direct children, page2 starts hidden,
// "off" starts disabled and "run" starts checked. Fancy is a class that the test window supplies
// itself, while Unknown is supplied by nobody and has to vanish without stopping the build.
const char kLayout[] = R"(<Window size="300,200" caption="0,0,0,30" roundcorner="8,8">
  <Include source="Common.xml"/>
  <Container name="root" bkimage="bg.png">
    <VerticalLayout name="column" inset="2,3,4,5">
      <HorizontalLayout height="30">
        <Label name="title" text="Title" textcolor="#ff102030" font="big" width="100"/>
        <Control/>
        <Button style="closeStyle" text="close"/>
      </HorizontalLayout>
      <VerticalLayout name="page1">
        <RichEditEx name="edit" text="start"/>
        <Button name="go" text="Go" width="50" height="28"/>
        <Button name="off" text="Off" enabled="false"/>
      </VerticalLayout>
      <VerticalLayout name="page2" visible="false">
        <Progress name="bar" min="0" max="1000" value="500" height="24"/>
        <GifAnim name="busy" bkimage="busy.gif" width="16" height="16"/>
        <CheckBox name="run" text="Run" selected="true"/>
        <Fancy name="custom"/>
        <Unknown name="dropped"/>
      </VerticalLayout>
    </VerticalLayout>
    <Control name="border" mouse="false"/>
  </Container>
</Window>)";

// Two frames of one pixel, red then blue, 20 ms each.
QByteArray twoFrameGif()
{
    static const unsigned char bytes[] = {
        'G',  'I',  'F',  '8',  '9',  'a',  1, 0, 1, 0, 0x80, 0, 0,             // screen, 2 colours
        0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF,                                     // red, blue
        0x21, 0xF9, 4,    0,    2,    0,    0, 0,                               // 20 ms
        0x2C, 0,    0,    0,    0,    1,    0, 1, 0, 0, 2,    2, 0x44, 0x01, 0, // pixel 0
        0x21, 0xF9, 4,    0,    2,    0,    0, 0,                               // 20 ms
        0x2C, 0,    0,    0,    0,    1,    0, 1, 0, 0, 2,    2, 0x4C, 0x01, 0, // pixel 1
        0x3B};
    // The length is passed because the picture contains zero bytes; without it the array would end
    // at the first of them.
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

// Answers the window's callbacks with fixed or settable values and stores the calls in public
// fields for the tests to compare. It also closes the loop between skin and window: a click on the
// close button leads to Close(), and the final message leads to a quit.
class TestWindow : public CWindowBase
{
public:
    // Keeps the sender's name as text, so a note can be compared without going back to the
    // control.
    struct Seen
    {
        QString type;
        QString sender;
    };
    std::vector<Seen> notes;
    std::vector<std::pair<UINT, WPARAM>> messages;
    // Still 0 when Close() has returned, because the final message is delivered later by the event
    // loop.
    int finalMessages = 0;
    bool initialised = false;
    // Set this before Create(), which builds the window from the file named here.
    QString skinFile = "Test.xml";
    bool keepOpen = false; // what QueryClose answers
    int closeQueries = 0;

    void Notify(TNotifyUI& msg) override
    {
        notes.push_back({msg.sType, msg.pSender ? msg.pSender->GetName() : QString()});
        if (msg.sType == "click" && msg.pSender->GetName() == "sysBtn_close") {
            // Close() asks QueryClose() first, so with keepOpen set this click changes nothing but
            // the query count.
            Close(IDCLOSE);
        }
    }
    CControlUI* CreateControl(const QString& pstrClass) override
    {
        // A null result means that the window does not know the class either; for Unknown the skin
        // is then built without that control.
        return pstrClass == "Fancy" ? new CLabelUI : nullptr; // the builder takes it
    }

protected:
    QString GetWindowClassName() const override { return "testwindow"; }
    QString GetSkinFile() const override { return skinFile; }
    void InitWindow() override { initialised = true; }
    bool QueryClose() override
    {
        // Counted before the answer is given, so refused requests are included.
        ++closeQueries;
        return !keepOpen;
    }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) override
    {
        messages.emplace_back(uMsg, wParam);
        bHandled = true;
        return 0;
    }
    void OnFinalMessage(HWND) override
    {
        ++finalMessages;
        // The tests expect this 7 back from MessageLoop(), which shows that the loop ended through
        // this quit and not for another reason.
        PostQuitMessage(7);
    }
};

class WindowTest : public ::testing::Test
{
protected:
    // Runs once, before the first window is created, since Create() needs the skin. Broken.xml and
    // bad.png are malformed on purpose: later tests ask for them and expect a null result.
    static void SetUpTestSuite()
    {
        const QByteArray skin =
            testsupport::ZipBuilder()
                .file("Layout/Test.xml", kLayout)
                .file("Layout/Common.xml", kCommon)
                .file("Layout/Broken.xml", "<Window><Label")
                .file("Default/bg.png", testsupport::pngBytes(QSize(6, 4), Qt::green))
                .file("Default/busy.gif", twoFrameGif())
                .file("Default/bad.png", "not a picture")
                .build();
        ASSERT_TRUE(CPaintManagerUI::SetResourceZip(skin));
        // The two folders are put in front of the short names used elsewhere: "bg.png" is read
        // from "Default/bg.png" and "Test.xml" from "Layout/Test.xml".
        CPaintManagerUI::SetResourcePath("Default/");
        CPaintManagerUI::SetLayoutPath("Layout/");
    }

    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so the tests may use GetHWND()
        // without checking it.
        ASSERT_NE(nullptr, m_window.Create(nullptr, "Test title"));
        // Qt reports a child widget as visible only when its ancestors are shown, so the
        // visibility checks need the window on screen.
        m_window.ShowWindow();
    }

    // Gives null both when the name is absent and when the control is of another type, so it also
    // serves as a type check. Asking for a base class such as CControlUI finds the control
    // whatever its exact type.
    template <typename T> T* find(const QString& name)
    {
        return dynamic_cast<T*>(m_window.GetPaintManager().FindControl(name));
    }

    // GoogleTest makes a new fixture object for each test, so the notes, messages and counters
    // start empty.
    TestWindow m_window;
};

TEST_F(WindowTest, BuildsNamedControlsWithTheirAttributes)
{
    EXPECT_TRUE(m_window.initialised);
    EXPECT_EQ(QSize(300, 200), m_window.GetHWND()->size());
    EXPECT_EQ("Test title", m_window.GetHWND()->windowTitle());
    EXPECT_EQ("testwindow", m_window.GetHWND()->objectName());
    // Round corners: the window's corner pixel is cut away, its middle is not.
    const QRegion mask = m_window.GetHWND()->mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_TRUE(mask.contains(QPoint(150, 100)));

    ASSERT_NE(nullptr, find<CContainerUI>("root"));
    // Only the direct children "column" and "border" count, not the controls nested inside them.
    EXPECT_EQ(2, find<CContainerUI>("root")->GetCount());
    ASSERT_NE(nullptr, find<CVerticalLayoutUI>("page1"));
    EXPECT_TRUE(find<CControlUI>("page1")->IsVisible());
    EXPECT_FALSE(find<CControlUI>("page2")->IsVisible());
    EXPECT_FALSE(find<CControlUI>("border")->IsMouseEnabled());
    // The inset is read as left, top, right, bottom. Four different values make a swapped pair
    // show up.
    EXPECT_EQ(QMargins(2, 3, 4, 5),
              find<CControlUI>("column")->GetWidget()->layout()->contentsMargins());

    auto* title = find<CLabelUI>("title");
    ASSERT_NE(nullptr, title);
    EXPECT_EQ("Title", static_cast<QLabel*>(title->GetWidget())->text());
    // The first byte of "#ff102030" is alpha, followed by red 10, green 20 and blue 30.
    EXPECT_EQ(QColor(0x10, 0x20, 0x30), title->GetWidget()->palette().color(QPalette::WindowText));
    // The font is defined in the included Common.xml, so this also shows that the include was
    // resolved. Its size is in pixels, not points.
    EXPECT_EQ(18, title->GetWidget()->font().pixelSize());
    EXPECT_TRUE(title->GetWidget()->font().bold());
    EXPECT_EQ(100, title->GetWidget()->width());

    // The style names the button and sizes it; the control's own text wins.
    auto* close = find<CFadeButtonUI>("sysBtn_close");
    ASSERT_EQ(nullptr, close); // declared as Button
    auto* closeButton = find<CButtonUI>("sysBtn_close");
    ASSERT_NE(nullptr, closeButton);
    EXPECT_EQ("close", closeButton->GetText());
    EXPECT_EQ(QSize(39, 20), closeButton->GetWidget()->size());

    EXPECT_EQ("start", find<CRichEditExUI>("edit")->GetText());
    // The value is applied after the range that bounds it.
    EXPECT_EQ(1000, find<CProgressUI>("bar")->GetMaxValue());
    // QProgressBar starts with a maximum of 100 and does not accept a value above it, so 500 holds
    // only if max="1000" has been applied first.
    EXPECT_EQ(500, find<CProgressUI>("bar")->GetValue());
    EXPECT_TRUE(find<CCheckBoxUI>("run")->GetCheck());
    EXPECT_EQ("LabelUI", find<CControlUI>("custom")->GetClass()); // made by the window
    EXPECT_EQ(nullptr, find<CControlUI>("dropped"));
}

TEST_F(WindowTest, CentresOnTheScreen)
{
    m_window.CenterWindow();
    // The available geometry leaves out panels and task bars. It is compared with the frame, title
    // bar included, and not just with the client area.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint offset = m_window.GetHWND()->frameGeometry().center() - screen.center();
    // QRect::center() rounds to whole pixels, so a centred window may be off by one in each
    // direction.
    EXPECT_LE(offset.manhattanLength(), 2);
}

TEST_F(WindowTest, SettersChangeTheWidgets)
{
    // The skin declares this control as RichEditEx; finding it as CRichEditUI relies on the one
    // deriving from the other.
    auto* edit = find<CRichEditUI>("edit");
    edit->SetText("/opt/x");
    EXPECT_EQ("/opt/x", edit->edit()->text());
    // Changes the Qt widget directly, as typing would. GetText() has to follow the widget and not
    // return the "/opt/x" set earlier.
    edit->edit()->setText("typed");
    EXPECT_EQ("typed", edit->GetText());

    auto* bar = find<CProgressUI>("bar");
    bar->SetMaxValue(100);
    bar->SetValue(66);
    EXPECT_EQ(66, static_cast<QProgressBar*>(bar->GetWidget())->value());
    // 250 lies above the new maximum of 100, so the bar ends at 100 instead of keeping 66.
    bar->SetValue(250);
    EXPECT_EQ(100, bar->GetValue());

    auto* page1 = find<CControlUI>("page1");
    auto* page2 = find<CControlUI>("page2");
    page1->SetVisible(false);
    page2->SetVisible(true);
    EXPECT_FALSE(page1->GetWidget()->isVisible());
    EXPECT_TRUE(page2->GetWidget()->isVisible());

    auto* go = find<CButtonUI>("go");
    go->SetEnabled(false);
    EXPECT_FALSE(go->IsEnabled());
    find<CCheckBoxUI>("run")->SetCheck(false);
    EXPECT_FALSE(static_cast<QCheckBox*>(find<CControlUI>("run")->GetWidget())->isChecked());
}

TEST_F(WindowTest, ClicksReachTheWindowAsNotifications)
{
    QTest::mouseClick(find<CControlUI>("go")->GetWidget(), Qt::LeftButton);
    // Adds no note; the total of three checked below would be four if a disabled button still
    // reported clicks.
    QTest::mouseClick(find<CControlUI>("off")->GetWidget(), Qt::LeftButton); // disabled
    find<CControlUI>("page2")->SetVisible(true);
    QWidget* run = find<CControlUI>("run")->GetWidget();
    // The page was hidden until now, so its check box gets its final size only when events have
    // run. The click position below is computed from that height.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return run->isVisible() && run->height() > 4; }));
    // A check box takes clicks on its box and text, at the left.
    QTest::mouseClick(run, Qt::LeftButton, {}, QPoint(4, run->height() / 2));

    // One click from "go", none from "off", and two notes from the single click on "run".
    ASSERT_EQ(3u, m_window.notes.size());
    EXPECT_EQ("click", m_window.notes[0].type);
    EXPECT_EQ("go", m_window.notes[0].sender);
    // The new check state is announced before the click.
    EXPECT_EQ("selectchanged", m_window.notes[1].type);
    EXPECT_EQ("run", m_window.notes[1].sender);
    EXPECT_EQ("click", m_window.notes[2].type);
    EXPECT_EQ("run", m_window.notes[2].sender);
    // The skin starts the box checked, so one click clears it.
    EXPECT_FALSE(find<CCheckBoxUI>("run")->GetCheck());
}

TEST_F(WindowTest, PostedMessagesArriveInOrderFromAnotherThread)
{
    // The handle is copied into the lambda, so the worker does not touch m_window, whose message
    // list is filled on the test's own thread.
    std::thread worker([hwnd = m_window.GetHWND()] {
        for (WPARAM i = 0; i < 50; ++i) {
            PostMessage(hwnd, 3025, i);
        }
        PostMessage(hwnd, 3026);
    });
    // Joining before any events run means that all 51 messages are already queued, which makes the
    // empty check below reliable.
    worker.join();
    EXPECT_TRUE(m_window.messages.empty()); // nothing runs before the event loop
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_window.messages.size() == 51; }));
    for (WPARAM i = 0; i < 50; ++i) {
        // The i-th message must carry i, so a lost, doubled or reordered message shows at its
        // index.
        EXPECT_EQ(std::make_pair(UINT(3025), i), m_window.messages[i]);
    }
    EXPECT_EQ(UINT(3026), m_window.messages.back().first);
    // Message numbers are shifted by QEvent::User, which keeps them out of the range of Qt's own
    // event types.
    EXPECT_EQ(QEvent::User + 3025, MessageEventType(3025));
    // Without a window there is nothing to post to, and the call says so by its result.
    EXPECT_FALSE(PostMessage(nullptr, 3025));
}

TEST_F(WindowTest, ClosingGivesTheResultAndThenTheFinalMessage)
{
    QTest::mouseClick(find<CControlUI>("sysBtn_close")->GetWidget(), Qt::LeftButton);
    EXPECT_TRUE(m_window.IsClosed());
    // The result is the code that Notify() passed to Close().
    EXPECT_EQ(IDCLOSE, m_window.GetCloseResult());
    EXPECT_FALSE(m_window.GetHWND()->isVisible());
    EXPECT_EQ(0, m_window.finalMessages); // queued behind the click
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_window.finalMessages == 1; }));
    // The quit posted by the final message ends the next message loop at once.
    EXPECT_EQ(7, CPaintManagerUI::MessageLoop());

    m_window.Close(IDOK); // already closed: nothing changes
    EXPECT_EQ(IDCLOSE, m_window.GetCloseResult());
}

// A window may keep itself open when asked to close, by its own button or
// by the system (a window manager's close): it stays shown, without a
// result or a final message, until a later close is let through.
TEST_F(WindowTest, AWindowCanKeepItselfOpen)
{
    m_window.keepOpen = true;
    QTest::mouseClick(find<CControlUI>("sysBtn_close")->GetWidget(), Qt::LeftButton);
    // QWidget::close() returns false when the close event is ignored, which is how the refusal
    // reaches the caller.
    EXPECT_FALSE(m_window.GetHWND()->close()); // as the system closes it
    // One query came from the button's Close(), the other from the widget's close(), so both
    // routes ask the window.
    EXPECT_EQ(2, m_window.closeQueries);
    EXPECT_FALSE(m_window.IsClosed());
    // -1 stands for no result yet; a refused close must not store its code.
    EXPECT_EQ(-1, m_window.GetCloseResult());
    EXPECT_TRUE(m_window.GetHWND()->isVisible());
    // Lets queued work run first, so that a final message posted by mistake would be counted by
    // the next check.
    QCoreApplication::processEvents();
    EXPECT_EQ(0, m_window.finalMessages);

    m_window.keepOpen = false;
    // Closing works after earlier refusals, and the result is that of the close that was let
    // through.
    m_window.Close(IDOK);
    EXPECT_TRUE(m_window.IsClosed());
    EXPECT_EQ(IDOK, m_window.GetCloseResult());
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return m_window.finalMessages == 1; }));
    EXPECT_EQ(7, CPaintManagerUI::MessageLoop());
}

TEST_F(WindowTest, MessageLoopRunsUntilQuit)
{
    PostMessage(m_window.GetHWND(), 42);
    // The queued call runs only once the loop below is processing events. The loop then handles
    // message 42, closes the window and delivers the final message, whose quit ends it with 7.
    QMetaObject::invokeMethod(
        m_window.GetHWND(), [this] { m_window.Close(IDOK); }, Qt::QueuedConnection);
    EXPECT_EQ(7, CPaintManagerUI::MessageLoop());
    EXPECT_EQ(IDOK, m_window.GetCloseResult());
    ASSERT_EQ(1u, m_window.messages.size());
    EXPECT_EQ(UINT(42), m_window.messages[0].first);
}

TEST_F(WindowTest, ASkinThatCannotBeBuiltGivesNoWindow)
{
    // The first name is not in the archive at all; the second is there, but its XML breaks off
    // inside a tag.
    for (const char* file : {"Missing.xml", "Broken.xml"}) {
        // A separate window is needed because the fixture's own has already been created from the
        // good skin.
        TestWindow window;
        window.skinFile = file;
        EXPECT_EQ(nullptr, window.Create(nullptr, "x")) << file;
        EXPECT_EQ(nullptr, window.GetHWND());
        // InitWindow() must not run for a window whose controls could not be built.
        EXPECT_FALSE(window.initialised);
    }
}

TEST_F(WindowTest, PicturesComeFromTheSkin)
{
    const QImage bg = CPaintManagerUI::GetImage("bg.png");
    ASSERT_EQ(QSize(6, 4), bg.size());
    EXPECT_EQ(QColor(Qt::green), bg.pixelColor(0, 0));
    // A missing file and one that cannot be decoded give the same null image, so callers need a
    // single check.
    EXPECT_TRUE(CPaintManagerUI::GetImage("missing.png").isNull());
    EXPECT_TRUE(CPaintManagerUI::GetImage("bad.png").isNull());
    EXPECT_EQ("bg.png", find<CControlUI>("root")->GetBkImage());
    // Painting with and without pictures works.
    EXPECT_FALSE(m_window.GetHWND()->grab().isNull());

    // A background picture is stretched over the control, also over a
    // container (whose layout is a child object of its widget).
    CControlUI plain;
    CVerticalLayoutUI column;
    // The cast gives both list elements the same pointer type, which the braced list needs to
    // deduce its own.
    for (CControlUI* control : {&plain, static_cast<CControlUI*>(&column)}) {
        control->SetBkImage("bg.png");
        // At 20 by 10 the control is larger than the 6 by 4 picture. The pixel (10, 5) checked
        // below would stay uncovered if the picture were drawn at its own size in the corner.
        control->GetWidget()->resize(20, 10);
        const QImage shot = control->GetWidget()->grab().toImage();
        EXPECT_EQ(QColor(Qt::green), shot.pixelColor(10, 5)) << control->GetClass().toStdString();
    }
}

TEST_F(WindowTest, AnimatedPicturePlaysItsFrames)
{
    auto* busy = find<CGifAnimUI>("busy");
    ASSERT_NE(nullptr, busy);
    ASSERT_EQ(2, busy->GetFrameCount());
    const CGifFrames gif = CPaintManagerUI::GetGif("busy.gif");
    EXPECT_EQ(QColor(Qt::red), gif.frames[0].pixelColor(0, 0));
    EXPECT_EQ(QColor(Qt::blue), gif.frames[1].pixelColor(0, 0));
    EXPECT_EQ(QVector<int>({20, 20}), gif.delaysMs);

    EXPECT_FALSE(busy->IsPlaying());
    busy->PlayGif();
    EXPECT_TRUE(busy->IsPlaying());
    // Waiting for frame 1 and then for frame 0 shows that the animation advances and also starts
    // over after its last frame.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return busy->GetCurrentFrame() == 1; }));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return busy->GetCurrentFrame() == 0; }));
    busy->StopGif();
    EXPECT_FALSE(busy->IsPlaying());
    EXPECT_EQ(0, busy->GetCurrentFrame());
}

} // namespace
