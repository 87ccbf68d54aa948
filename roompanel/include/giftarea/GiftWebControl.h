#pragma once

// The small bar over the bottom right of the gift area: a shout frame (a
// one-line edit and a send button, shown to noble users), the chat button,
// the car park button with the number of cars and the heart button with the
// number of hearts left. The bar reports refused shouts by signals; the gift
// area stack turns them into prompts.

#include "LumoPushButton.h"
#include "RoomPanelExport.h"

#include <QLineEdit>
#include <QPoint>
#include <QTime>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QFrame;
class QPushButton;
class QHBoxLayout;

namespace Ui {
class WebControl;
}

class ROOMPANEL_EXPORT TalkEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TalkEdit(QWidget* parent = nullptr);
    ~TalkEdit() override;

signals:
    void sigTalkEditFocusOut();

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

// A picture button with a number painted in white.
class ROOMPANEL_EXPORT WebGiftButton1 : public LumoPushButton
{
    Q_OBJECT

public:
    explicit WebGiftButton1(QWidget* parent = nullptr);
    ~WebGiftButton1() override;

    void SetNumber(QPoint point, QString text);
    QString numberText() const { return m_strText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint m_point;
    QString m_strText;

    // Kept for the tests, which reach them through WebGiftButton1TestAccess.
    friend struct WebGiftButton1TestAccess;
    QPoint numberPoint() const { return m_point; }
};

// The animated heart button with its number badge.
class ROOMPANEL_EXPORT WebGiftButton2 : public QWidget
{
    Q_OBJECT

public:
    explicit WebGiftButton2(QWidget* parent = nullptr);
    ~WebGiftButton2() override;

    void SetPicture(const QString& basePath);
    WebGiftButton1* badge() const { return m_pBadge; }
    bool animating() const { return m_timer.isActive(); }

signals:
    void WebGiftButtonClicked();

public slots:
    void ClickHeartNumBtn();
    void TimerSlot();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_strBase;
    QString m_strCurrent;
    QTimer m_timer;
    WebGiftButton1* m_pBadge = nullptr;

    // Kept for the tests, which reach them through WebGiftButton2TestAccess.
    friend struct WebGiftButton2TestAccess;
    QString currentPicture() const { return m_strCurrent; }
};

class ROOMPANEL_EXPORT GiftWebControl : public QWidget
{
    Q_OBJECT

public:
    explicit GiftWebControl(QWidget* parent = nullptr);
    ~GiftWebControl() override;

    // Minimum seconds between shouts for a noble level; stores the level's
    // title in `title` for levels 1..7 and leaves it unchanged otherwise.
    static int ShoutInterval(int level, QString& title);
    // Every "<" and ">" written as "&lt;" and "&gt;".
    static QString EscapeAngles(QString text);

    QFrame* talkFrame() const { return m_pTalkFrame; }
    TalkEdit* talkEdit() const { return m_pTalkEdit; }
    QPushButton* talkButton() const { return m_pTalkButton; }
    LumoPushButton* chatButton() const { return m_pChatButton; }
    WebGiftButton1* parkButton() const { return m_pParkButton; }
    WebGiftButton2* heartButton() const { return m_pHeartButton; }

signals:
    void ChangeParkState();
    void PurchaseNoble();
    void sigTalkToAnchor(qlonglong userId, QString content);
    void sigTalkContentNULL();
    void sigTalkContentTooMuch();
    void sigTalkIntervalTooShort(int seconds, QString title);
    void sigClosePromptNull();

public slots:
    void SendHeart();
    void OnChatButtonClicked();
    void OnTalkButtonClick();
    void OnTalkFrameLostFocus();
    void OnTalkEditTextChanged(QString text);
    void UpdateGetHeartInfo(int count);
    void UpdateGetCarNum(qlonglong count);
    void TalkToAnchor();
    void TalkToAnchor(qlonglong userId, QString nickname, QString content);
    void on_parkButton_clicked();
    void NobleView();
    void GeneralView();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void sendShout(const QString& trimmed);

    std::unique_ptr<Ui::WebControl> ui;
    QFrame* m_pTalkFrame = nullptr;
    TalkEdit* m_pTalkEdit = nullptr;
    QPushButton* m_pTalkButton = nullptr;
    LumoPushButton* m_pChatButton = nullptr;
    WebGiftButton1* m_pParkButton = nullptr;
    WebGiftButton2* m_pHeartButton = nullptr;

    QString m_strNobleTitle;
    QTime m_lastShoutTime;
    bool m_bFirstShout = true;
    std::function<QTime()> m_clock;

    // Kept for the tests, which reach them through GiftWebControlTestAccess.
    friend struct GiftWebControlTestAccess;
    // The clock of the shout limiter (time of day); tests replace it.
    void setTimeSource(std::function<QTime()> clock) { m_clock = std::move(clock); }
};
