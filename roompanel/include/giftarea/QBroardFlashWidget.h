#pragma once

// Combo-gift banners: up to three animated banners play at once, one in each
// cell (StarFlash) of the holder QBroardFlashWidget. The worker
// QGiftFlashThread takes ShowDataManager's combo records in order and hands
// each to the first free cell through GiftRecvFlashSignal, which the room
// panel connects with a blocking queued connection.
//
// Threads: cells and holder live on the GUI thread; the worker reads only
// the cells' free flags (atomic). Before the receiver of GiftRecvFlashSignal
// is destroyed, its owner calls StopAndWait(receiver), which drops a
// delivery left waiting for the GUI thread instead of dead-locking on it.

#include "DataHubRecords.h"
#include "RoomPanelExport.h"

#include <QString>
#include <QThread>
#include <QWidget>

#include <array>
#include <atomic>
#include <memory>

class QLabel;

namespace Ui {
class QBroardFlashWidget;
class StarFlashClass;
} // namespace Ui

class ROOMPANEL_EXPORT StarFlash : public QWidget
{
    Q_OBJECT

public:
    explicit StarFlash(QWidget* parent = nullptr);
    ~StarFlash() override;

    void SetData(int level, QString nobleIcon, QString name, QString giftPicture, QString countText,
                 int comboNumber);
    bool IsFree() const { return m_bFree.load(); }

    // One tick of each clock (the timers call them; tests drive them).
    void tickMain();
    void tickStar();
    void tickCombo();
    // Stops the three clocks for good, so that a caller drives the ticks
    // itself.
    void stopClocks();

    static constexpr int kMainIntervalMs = 150;
    static constexpr int kStarIntervalMs = 3;
    static constexpr int kComboIntervalMs = 100;

    int comboStep() const { return m_nComboStep; }
    int comboNumber() const { return m_nComboNumber; }
    QString backgroundPicture() const { return m_strBackground; }

signals:
    void StarFlash_signal();

public slots:
    void MoveStar();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void setDigit(int index, int digit);
    void hideAll(const std::initializer_list<QLabel*>& labels);
    void startClock(int& id, int interval);
    void stopClock(int& id);

    std::atomic<bool> m_bFree{true};
    int m_nComboNumber = 0;
    std::array<bool, 3> m_digits{{false, false, false}};
    std::array<QString, 3> m_digitPictures;
    QString m_strBackground;

    std::unique_ptr<Ui::StarFlashClass> ui;
    QLabel* m_leaveLabel = nullptr;
    QLabel* m_normalBgLabel = nullptr;
    QLabel* m_halfNorBgLabel = nullptr;
    QLabel* m_firstEnterLabel = nullptr;
    QLabel* m_starLabel = nullptr;
    QLabel* m_nobelLabel = nullptr;
    QLabel* m_userNameLabel = nullptr;
    QLabel* m_giftPicLabel = nullptr;
    QLabel* m_giftNumLabel = nullptr;
    QLabel* m_conSendLabel = nullptr;
    QLabel* m_nNum1Label = nullptr;
    QLabel* m_nNum2Label = nullptr;
    QLabel* m_maxXLabel = nullptr;
    QLabel* m_nNum3Label = nullptr;
    QLabel* m_sendLabel = nullptr;
    QLabel* m_geLabel = nullptr;

    int m_nMainTimerId = 0;
    int m_nMainStep = 0;
    int m_nStarTimerId = 0;
    bool m_bStarMoving = false;
    QPoint m_starStart;
    int m_nComboTimerId = 0;
    bool m_bComboAnimating = false;
    int m_nComboStep = 0;
    bool m_bManualClocks = false;

    // Kept for the tests, which reach them through StarFlashTestAccess.
    friend struct StarFlashTestAccess;
    // True while any clock runs; they run only while a banner plays.
    bool clocksRunning() const;
    // The digit picture last set on a digit label (0..2), empty if none.
    QString digitPicture(int index) const { return m_digitPictures.at(index); }
    // Which of the three digit labels got a digit picture.
    bool hasDigit(int index) const;
    int mainStep() const { return m_nMainStep; }
    bool starMoving() const { return m_bStarMoving; }
};

class ROOMPANEL_EXPORT QBroardFlashWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QBroardFlashWidget(QWidget* parent = nullptr);
    ~QBroardFlashWidget() override;

    bool IsSlotFree(int slot) const;
    void ShowFlash(int slot, int level, QString nobleIcon, QString name, QString giftPicture,
                   QString countText, int comboNumber);
    StarFlash* cell(int slot) const;

private:
    std::unique_ptr<Ui::QBroardFlashWidget> ui;
    std::array<StarFlash*, 3> m_cells{{nullptr, nullptr, nullptr}};
};

class ROOMPANEL_EXPORT QGiftFlashThread : public QThread
{
    Q_OBJECT

public:
    QGiftFlashThread();
    ~QGiftFlashThread() override;

    // A null holder keeps the previous one.
    void SetFlashWidget(QBroardFlashWidget* holder);
    // Starts a pass unless one runs (hand-over under the gift-list mutex);
    // GUI thread.
    void Start();
    // Ends the worker: no new pass starts, a delivery to `receiver` still
    // waiting for the GUI thread is dropped, and the call returns when the
    // thread has ended. GUI thread.
    void StopAndWait(QObject* receiver);

signals:
    void GiftRecvFlashSignal(int slot, RECV_GIFT_INFO_CONTINUE info);

protected:
    void run() override;

private:
    std::atomic<QBroardFlashWidget*> m_pFlashWidget{nullptr};
    std::atomic<bool> m_bStop{false};
    bool m_bActive = false; // ShowDataManager::m_giftMutex
};
