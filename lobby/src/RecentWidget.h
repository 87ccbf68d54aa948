#pragma once

#include "ChannelRecords.h"
#include "LumoItemListWidget.h"

#include <QColor>
#include <QWidget>

#include <memory>

class Hall;
namespace Ui {
class RecentItemWidgetClass;
class RecentWidgetClass;
} // namespace Ui
class LumoListWidget;
class QLabel;

// One row of the recent-rooms pop-up: the channel's picture, name, live mark
// and ID.
class RecentItemWidget : public LumoItemListWidget
{
    Q_OBJECT

public:
    explicit RecentItemWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~RecentItemWidget() override;

    void SetRecChnInfo(const CHANNEL_INFO& info);
    // The row's colour under the mouse and once chosen (slate, under white text).
    static QColor HoverColor();
    // The row's channel, all 64 bits of it.
    qint64 ChannelId() const { return m_nChannelID; }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void ShowPlayIcon(const QString& path);

    std::unique_ptr<Ui::RecentItemWidgetClass> ui;
    QLabel* m_recPicLabel = nullptr;
    QLabel* m_achNameLabel = nullptr;
    QLabel* m_broIconLab = nullptr;
    QLabel* m_broStateLabel = nullptr;
    QLabel* m_chnIDLabel = nullptr;
    QColor m_rememberedColor;
    qint64 m_nChannelID = 0;
};

// The recent-rooms pop-up: one row per visited channel, in the order of the
// server's answer; a click enters the channel (leaving an open room first).
class RecentWidget : public QWidget
{
    Q_OBJECT

public:
    explicit RecentWidget(Hall* hall);
    ~RecentWidget() override;

    LumoListWidget* GetListWidget();
    void AddItem(int row, const CHANNEL_INFO& info);
    void UpdateItem(int row, const CHANNEL_INFO& info);
    void RemoveRow(int row);
    void SetListSelColor(const QColor& colour);
    // The note that says there is no recent room, over the empty list.
    QLabel* EmptyNote() const { return m_emptyNote; }

public slots:
    void GetItemData(int nRow);

signals:
    void Single_EnterChn(qint64 nChannelID);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Ui::RecentWidgetClass> ui;
    void UpdateEmptyNote();

    LumoListWidget* m_recentListWidget = nullptr; // the form's list
    Hall* m_hall = nullptr;                       // the parent
    QLabel* m_emptyNote = nullptr;                // in the form's layout
};
