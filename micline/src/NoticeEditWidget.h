#pragma once

#include "DropShadowWidget.h"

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
    // The longest notice the room server keeps, in UTF-8 bytes.
    static constexpr int kMaxNoticeBytes = 255;

    explicit NoticeEditWidget(QWidget* parent = nullptr);
    ~NoticeEditWidget() override;

    // Puts the channel's current notice into an empty edit, so that a
    // manager changes the notice instead of writing it again; text typed and
    // kept by a cancel stays.
    void OfferNotice(const QString& current);

public slots:
    void SaveBtnClick();
    void CancelBtnClick();
    void NoticeTextChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Ui::NoticeEditWidgetClass> ui;
};
