#pragma once

#include "DropShadowWidget.h"

#include <QString>

#include <memory>

namespace Ui {
class NoticeEditWidgetClass;
}

// The channel notice editor: a frameless window with a text edit; its OK
// button sends the text as the channel's new notice and closes the window,
// cancel and close only close it (the text stays for the next opening).
class NoticeEditWidget : public DropShadowWidget
{
    Q_OBJECT

public:
    // The longest notice the room's record carries, in bytes of its wire
    // form (GBK: two bytes for a Chinese character, one for a Latin one).
    static constexpr int kMaxNoticeBytes = 255;
    // The bytes a text takes on the wire.
    static int wireBytes(const QString& text);
    // Whether the wire's code page can carry a character (an emoji, say,
    // it cannot: it would arrive as "?").
    static bool isSendable(const QString& character);

    explicit NoticeEditWidget(QWidget* parent = nullptr);
    ~NoticeEditWidget() override;

public slots:
    void SaveBtnClick();
    void CancelBtnClick();
    void NoticeTextChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the count label says: how much of the limit the text uses, or,
    // right after the edit had to drop something, what and why.
    enum class Dropped
    {
        Nothing,
        Overflow,    // the rest did not fit the record
        Unsendable,  // characters the wire's code page has no bytes for
    };
    void showCount(Dropped dropped);

    std::unique_ptr<Ui::NoticeEditWidgetClass> ui;
};
