#pragma once

// The gift bar of the room panel: a header with the title and a recharge
// link, the gift table shown one row at a time with page buttons, and the
// count box with the send button. Sending checks the count, the send-allowed
// flag, the anchor and the balances, picks the pay currency and sends the
// request through the room hub.

#include "DataHubRecords.h"
#include "RoomPanelExport.h"

#include <QString>
#include <QWidget>

#include <memory>

class GiftTableWidget;
class LumoPushButton5;
class PromptWidget;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QScrollBar;

namespace Ui {
class GiftListWidget;
}

class ROOMPANEL_EXPORT GiftListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit GiftListWidget(QWidget* parent = nullptr);
    ~GiftListWidget() override;

    GiftTableWidget* GetGiftTableWidget() const { return m_pTable; }
    void ResetScroll();
    // The decimal digits of a text, in order ("1314(一生一世)" gives "1314").
    static QString GetNumFromText(const QString& text);

    QComboBox* comboBox() const { return m_pComboBox; }
    QPushButton* sendBtn() const { return m_pSendBtn; }
    QPushButton* tabBtnPay() const { return m_pTabBtnPay; }
    LumoPushButton5* pushButtonUp() const { return m_pButtonUp; }
    LumoPushButton5* pushButtonDown() const { return m_pButtonDown; }
    // The recharge page address.
    static QString RechargeAddress();

public slots:
    void on_sendBtn_clicked();
    void on_tabBtnPay_clicked();
    void slot_Pay_clicked(void* prompt);
    void on_pushButtonUp_clicked();
    void on_pushButtonDown_clicked();
    void slot_sliderMoved(int position);
    void slot_currentIndexChanged(QString text);
    void slot_editTextChanged(QString text);
    void ClickedLabelPix(QString giftId);
    // The count box for a gift, its entries showing the given picture.
    void UpdateLabelPix(QString giftId, QString pixPath);
    // The same for the gift picked in the gift picker (without making it
    // the gift to send); nothing when none is picked.
    void UpdateLabelPix(QString pixPath);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Refills the count box with "1" and the gift's presets, each with the
    // given icon (the gift's picture when null); empty and false when the
    // catalogue has no such gift.
    bool refillCountBox(const QString& giftId, const QString* icon, GIFT_INFO& gift);
    void showPresetsWithPicture(const QString& giftId, const QString& pixPath);
    void openRecharge();
    void fitWholeRows();
    // Shows one of the prompts centred over this widget's window.
    void showPrompt(PromptWidget& prompt);

    std::unique_ptr<Ui::GiftListWidget> ui;
    QString m_strGiftId;
    QScrollBar* m_pScrollBar = nullptr;
    int m_nHeight = 0;
    std::unique_ptr<PromptWidget> m_pNoMoneyPrompt;
    std::unique_ptr<PromptWidget> m_pNoAnchorPrompt;
    std::unique_ptr<PromptWidget> m_pSelfGiftPrompt;
    bool m_bQueryBalance = false;

    QLabel* m_pLabel = nullptr;
    QPushButton* m_pTabBtnPay = nullptr;
    QScrollArea* m_pScrollArea = nullptr;
    GiftTableWidget* m_pTable = nullptr;
    LumoPushButton5* m_pButtonUp = nullptr;
    LumoPushButton5* m_pButtonDown = nullptr;
    QComboBox* m_pComboBox = nullptr;
    QPushButton* m_pSendBtn = nullptr;

    // Kept for the tests, which reach them through GiftListWidgetTestAccess.
    friend struct GiftListWidgetTestAccess;
    bool balanceQueryPending() const { return m_bQueryBalance; }
    QString currentGiftId() const { return m_strGiftId; }
    PromptWidget* noAnchorPrompt() const { return m_pNoAnchorPrompt.get(); }
    PromptWidget* noMoneyPrompt() const { return m_pNoMoneyPrompt.get(); }
    QScrollBar* scrollBar() const { return m_pScrollBar; }
    PromptWidget* selfGiftPrompt() const { return m_pSelfGiftPrompt.get(); }
};
