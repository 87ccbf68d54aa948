#pragma once

// The gift area of the room panel: a stack of two pages, the gift message
// area and the car park, with the control bar floating over its bottom right
// corner. It turns the bar's signals into page switches, shout prompts, the
// noble purchase pop-up and the noble web page, and shows every shout in the
// gift message area.

#include "RoomPanelExport.h"

#include <QWidget>

#include <memory>

class CGiftWebWidget;
class GiftWebControl;
class NobleAndWardWidget;
class PromptContentNull;
class PurchaseNoble;
class QStackedWidget;

namespace Ui {
class WebStack;
}

class ROOMPANEL_EXPORT WebStackCell : public QWidget
{
    Q_OBJECT

public:
    explicit WebStackCell(QWidget* parent = nullptr);
    ~WebStackCell() override;

    CGiftWebWidget* GetGiftWebWidget() const { return m_pGiftWebWidget; }
    QStackedWidget* stackedWidget() const { return m_pStackedWidget; }
    NobleAndWardWidget* nobleWidget() const { return m_pNobleWidget.get(); }
    // The address that the last noble page opened (empty before the first).
    QString lastNobleAddress() const { return m_strLastNobleAddress; }

    // The gift area's park state changed; connected by pointer. Not a slot:
    // the form would look for a widget "ParkState" and warn that there is
    // none.
    void on_ParkState_Change();

public slots:
    void PurchaseNobleView();
    void ClosePurchaseNobleView();
    void OpenNobleView();
    void TalkToAnchor(qlonglong userId, QString content);
    void PromptTalkContentNULL();
    void PromptTalkContentTooMuch();
    void TalkIntervalTooShort(int seconds, QString title);
    void ClosePromptNULL();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeControlBar();
    void placePopups();
    void showPrompt(const QString& first, const QString& second);

    std::unique_ptr<Ui::WebStack> ui;
    QStackedWidget* m_pStackedWidget = nullptr;
    CGiftWebWidget* m_pGiftWebWidget = nullptr;
    QWidget* m_pCarParkPage = nullptr;
    GiftWebControl* m_pControl = nullptr;
    PurchaseNoble* m_pPurchaseNoble = nullptr; // child while it exists
    PromptContentNull* m_pPrompt = nullptr;    // child, kept once made
    std::unique_ptr<NobleAndWardWidget> m_pNobleWidget;
    QString m_strLastNobleAddress;

    // Kept for the tests, which reach them through WebStackCellTestAccess.
    friend struct WebStackCellTestAccess;
    QWidget* carParkPage() const { return m_pCarParkPage; }
    GiftWebControl* controlBar() const { return m_pControl; }
    QWidget* purchasePopup() const;
    PromptContentNull* shoutPrompt() const { return m_pPrompt; }
};
