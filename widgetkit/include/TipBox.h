#pragma once

#include "WidgetKitExport.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class m_wdgMain;
}

// The anchor's growth-level tip, shown next to the anchor card's growth bar:
// up to five name/value rows, of which UpdateAncLevInfo fills the first three
// from the room's current anchor (growth level, accumulated growth, growth
// still needed). Each time it is shown it asks the room hub for the current
// anchor's level; the answer arrives as UpdateAncLev_signle.
class WIDGETKIT_EXPORT TipBox : public QWidget
{
    Q_OBJECT

public:
    explicit TipBox(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~TipBox() override;

    // Rows in use, 1 to 5 (others are ignored); the height is 25 + 20 per row.
    void setLabsCount(int count);
    // Row 1 to 5: both texts, both labels shown; other rows are ignored.
    void setLabPropertyAndValue(QString name, QString value, int row);

public slots:
    void UpdateAncLevInfo();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyHeight();

    std::unique_ptr<Ui::m_wdgMain> ui;
    int m_nLabsCount = 1;

    // Kept for the tests, which reach them through TipBoxTestAccess.
    friend struct TipBoxTestAccess;
    int labsCount() const { return m_nLabsCount; }
};
