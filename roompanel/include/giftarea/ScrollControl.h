#pragma once

// A one-line strip that announces who has just sent the anchor a heart: each
// sender enters at the right edge as a cell ("<nickname>已送心" and a heart)
// and moves left until it has left the strip. While nothing moves the strip
// shows an invitation. Cells that have left are kept and reused; a room
// change forgets everything.

#include "RoomPanelExport.h"

#include <QList>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>

class QFrame;
class QLabel;

namespace Ui {
class ScrollCell;
class ScrollControl;
} // namespace Ui

class ROOMPANEL_EXPORT ScrollCell : public QWidget
{
    Q_OBJECT

public:
    explicit ScrollCell(QWidget* parent = nullptr);
    ~ScrollCell() override;

    void SetInfo(const QString& name, const QString& content);
    QString name() const;

private:
    std::unique_ptr<Ui::ScrollCell> ui;
    QLabel* m_pNameLabel = nullptr;
    QLabel* m_pContentLabel = nullptr;
    QLabel* m_pPictureLabel = nullptr;
};

class ROOMPANEL_EXPORT ScrollControl : public QWidget
{
    Q_OBJECT

public:
    explicit ScrollControl(QWidget* parent = nullptr);
    ~ScrollControl() override;

    QFrame* cycleFrame() const { return m_pCycleFrame; }
    QLabel* infoLabel() const { return m_pInfoLabel; }
    qint64 channelId() const { return m_nChannelId; }

public slots:
    void NotifyClikedHeartPerInfo(qlonglong userId, QString nickname);
    void setChangeChannelFlag(qlonglong channelId);
    void cycleHeart();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeInfoLabel();

    std::unique_ptr<Ui::ScrollControl> ui;
    QFrame* m_pCycleFrame = nullptr;
    QLabel* m_pInfoLabel = nullptr;
    QTimer m_timer;
    QList<ScrollCell*> m_movingCells;
    QList<ScrollCell*> m_spareCells;
    QStringList m_waitingNames;
    qint64 m_nChannelId = -1;

    // Kept for the tests, which reach them through ScrollControlTestAccess.
    friend struct ScrollControlTestAccess;
    const QList<ScrollCell*>& movingCells() const { return m_movingCells; }
    const QList<ScrollCell*>& spareCells() const { return m_spareCells; }
    bool timerRunning() const { return m_timer.isActive(); }
    const QStringList& waitingNames() const { return m_waitingNames; }
};
