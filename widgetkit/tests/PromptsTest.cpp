// The prompt windows: the message dialog's buttons and signals, the two-line
// hint's lines and the waiting window.

#include "EnterRoomWaitWidget.h"
#include "EnterRoomWaitWidgetTestAccess.h"
#include "LumoPushButtonEx.h"
#include "PromptContentNull.h"
#include "PromptWidget.h"
#include "WidgetKitTestSupport.h"
#include "testsupport/qt/ShownText.h"

#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using widgetkittest::child;

// Each button gets a fresh dialog. OK and cancel each emit their own signal once, carrying the
// dialog's address, and the dialog must be hidden by the time a receiver runs. The close button
// hides it without any signal.
TEST(PromptWidgetTest, ButtonsCloseFirstThenReportTheDialog)
{
    struct Case
    {
        const char* button;
        int clicked; // emissions expected
        int cancel;
    };
    const Case cases[] = {{"m_okBtn", 1, 0}, {"m_cancelBtn", 0, 1}, {"m_closeBtn", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        PromptWidget dialog;
        // The cancel button is hidden until this call, and one of the cases clicks it.
        dialog.SetcancelBtn();
        dialog.show();
        std::vector<bool> visibleAtSignal;
        void* reported = nullptr;
        // Notes the visibility at the moment of the signal; checking after the click couldn't tell
        // whether the dialog closed before or after it. One lambda serves both signals, since each
        // passes the dialog as a void pointer.
        auto record = [&](void* which) {
            reported = which;
            visibleAtSignal.push_back(dialog.isVisible());
        };
        QObject::connect(&dialog, &PromptWidget::signal_clicked, &dialog, record);
        QObject::connect(&dialog, &PromptWidget::signal_cancel, &dialog, record);
        QSignalSpy clicked(&dialog, &PromptWidget::signal_clicked);
        QSignalSpy cancel(&dialog, &PromptWidget::signal_cancel);

        QTest::mouseClick(child<QPushButton>(dialog, c.button), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(clicked.count(), c.clicked);
        EXPECT_EQ(cancel.count(), c.cancel);
        // For the close button nothing was recorded and the pointer is still null. In the other
        // cases the single false means one emission, seen with the dialog already hidden.
        if (c.clicked + c.cancel > 0) {
            EXPECT_EQ(reported, static_cast<void*>(&dialog));
            EXPECT_EQ(visibleAtSignal, std::vector<bool>{false});
        }
    }
}

TEST(PromptWidgetTest, OnlyOkIsOfferedUntilCancelIsAskedFor)
{
    PromptWidget dialog;
    // isVisible() is true only when the parents are shown as well, so the dialog has to be up
    // before its buttons are asked. The setters further down therefore act on a dialog that is
    // already open.
    dialog.show();
    EXPECT_TRUE(child<QPushButton>(dialog, "m_okBtn")->isVisible());
    EXPECT_FALSE(child<QPushButton>(dialog, "m_cancelBtn")->isVisible());
    EXPECT_EQ(child<QPushButton>(dialog, "m_okBtn")->text(), QStringLiteral("确定"));
    EXPECT_EQ(child<QLabel>(dialog, "m_titleLabel")->text(), QStringLiteral("频道窗口已关闭"));

    dialog.SetTitle(QStringLiteral("操作提示"));
    dialog.SetText(QStringLiteral("<b>不能订阅自己</b>"));
    dialog.SetokBtn(QStringLiteral("知道了"));
    dialog.SetcancelBtn();
    EXPECT_EQ(child<QLabel>(dialog, "m_titleLabel")->text(), QStringLiteral("操作提示"));
    QLabel* text = child<QLabel>(dialog, "m_textLabel");
    EXPECT_EQ(text->text(), QStringLiteral("<b>不能订阅自己</b>"));
    // Texts can hold names and remarks typed by users, so tags must appear as characters and not
    // format the label.
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_TRUE(text->wordWrap());
    EXPECT_EQ(child<QPushButton>(dialog, "m_okBtn")->text(), QStringLiteral("知道了"));
    QPushButton* cancel = child<QPushButton>(dialog, "m_cancelBtn");
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_EQ(cancel->text(), QStringLiteral("取消"));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(child<LumoPushButtonEx>(dialog, "m_closeBtn")->CurrentPicture(),
              QStringLiteral(":/TickOutChannelWidget/btn_close_nor"));
}

// A text of many lines (a long name, a friend request's remark) is shown
// whole: the dialog grows for it, and keeps its own size for a short one.
TEST(PromptWidgetTest, ALongTextMakesTheDialogTallerRatherThanBeingCut)
{
    PromptWidget dialog;
    dialog.SetTitle(QStringLiteral("好友请求"));
    // Taken before any text is set, as the measure for both halves of the test: the short text
    // must keep it, the long one must exceed its height.
    const QSize formSize = dialog.size();
    dialog.SetText(QStringLiteral("短的提示"));
    EXPECT_EQ(dialog.size(), formSize);
    // The repeated sentence has 13 characters, so the remark's second part alone runs to 104 and
    // needs several wrapped lines.
    const QString remark = QStringLiteral("吉他手Frank请求加您为好友。\n附言：") +
                           QStringLiteral("你好，我是一个很长的附言。").repeated(8);
    dialog.SetText(remark);
    dialog.show();
    // Delivers just the pending layout requests of all widgets, so the sizes are settled before
    // they are measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    testsupport::ShownText shown;
    testsupport::inspectShownText(&dialog, remark, QStringLiteral("<b>"), shown);
    EXPECT_TRUE(shown.cutOff.isEmpty()) << shown.cutOff.join(QLatin1Char('\n')).toStdString();
    const QLabel* text = child<QLabel>(dialog, "m_textLabel");
    // The label's rectangle is translated into the dialog's coordinates first. A label may hold
    // its whole text and still reach past the dialog's edge, where it would be cut.
    EXPECT_TRUE(dialog.rect().contains(QRect(text->mapTo(&dialog, QPoint()), text->size())));
    EXPECT_GT(dialog.height(), formSize.height());
}

// The second line can be hidden in two ways. SetTextVisible leaves the first line at its x
// position, while SetContentLabel2Visible also moves the icon and the first line vertically to
// centre them, and puts them back when the line returns.
TEST(PromptContentNullTest, SecondLineHidesWithOrWithoutCentringTheFirst)
{
    PromptContentNull hint;
    hint.show();
    QLabel* icon = child<QLabel>(hint, "promtIconLabel");
    QLabel* first = child<QLabel>(hint, "contentLabel1");
    QLabel* second = child<QLabel>(hint, "contentLabel2");
    EXPECT_EQ(hint.size(), QSize(188, 53));
    EXPECT_EQ(hint.objectName(), QStringLiteral("PromptContentNull"));
    EXPECT_EQ(first->text(), QStringLiteral("发送内容不能为空，请重新输"));
    EXPECT_EQ(second->text(), QStringLiteral("入。"));
    EXPECT_TRUE(second->isVisible());

    const QPoint iconBefore = icon->pos();
    const QPoint firstBefore = first->pos();
    hint.SetTextVisible(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(first->pos().x(), firstBefore.x());

    // Brings the second line back, so that the other way of hiding starts from a complete hint.
    hint.SetTextVisible(true);
    hint.SetContentLabel2Visible(false);
    QCoreApplication::processEvents(); // a pending layout pass must not undo it
    EXPECT_FALSE(second->isVisible());
    // Only y changes, to 10 for the text and 12 for the icon; x must stay as it was, or the line
    // would jump sideways.
    EXPECT_EQ(first->pos(), QPoint(firstBefore.x(), 10));
    EXPECT_EQ(icon->pos(), QPoint(iconBefore.x(), 12));

    hint.SetContentLabel2Visible(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(first->pos(), firstBefore);

    // SetText and SetContentLabel1Text both write the first line; the second has a setter of its
    // own.
    hint.SetText(QStringLiteral("一"));
    EXPECT_EQ(first->text(), QStringLiteral("一"));
    hint.SetContentLabel1Text(QStringLiteral("二"));
    EXPECT_EQ(first->text(), QStringLiteral("二"));
    hint.SetContentLabel2Text(QStringLiteral("三"));
    EXPECT_EQ(second->text(), QStringLiteral("三"));
}

TEST(EnterRoomWaitWidgetTest, TitleCloseAndAnimation)
{
    EnterRoomWaitWidget wait;
    wait.show();
    QLabel* title = child<QLabel>(wait, "m_titleLabel");
    EXPECT_EQ(title->text(), QStringLiteral("操作提示"));
    wait.Settitle(QStringLiteral("正在进入房间"));
    EXPECT_EQ(title->text(), QStringLiteral("正在进入房间"));
    // Fatal, because the next check reads through this pointer.
    ASSERT_NE(EnterRoomWaitWidgetTestAccess::WaitMovie(wait), nullptr);
    EXPECT_EQ(EnterRoomWaitWidgetTestAccess::WaitMovie(wait)->fileName(),
              QStringLiteral(":/TickOutChannelWidget/image/wait.gif"));
    // The label must play this very movie object; an equal one loaded separately would not be the
    // one the widget controls.
    EXPECT_EQ(child<QLabel>(wait, "m_waitpicLabel")->movie(), EnterRoomWaitWidgetTestAccess::WaitMovie(wait));
    EXPECT_FALSE(wait.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(wait.windowFlags().testFlag(Qt::FramelessWindowHint));

    QTest::mouseClick(child<QPushButton>(wait, "m_closeBtn"), Qt::LeftButton);
    EXPECT_FALSE(wait.isVisible());
    // Closing hides: the texts stay.
    EXPECT_EQ(title->text(), QStringLiteral("正在进入房间"));
}

} // namespace
