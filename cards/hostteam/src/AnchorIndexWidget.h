#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class AnchorIndexWidget;
}

// The rank cell of the supporter team's first three rows: a medal picture.
// It covers its cell, so it reports the pointer entering it itself.
class AnchorIndexWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AnchorIndexWidget(QWidget* parent = nullptr);
    ~AnchorIndexWidget() override;

    void SetCell(int row, int col);
    void SetIndexPic(QString path);

signals:
    void CellEntered(int nRow, int nCol);

protected slots:
    void enterEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::AnchorIndexWidget> ui;
    int m_nRow = -1;
    int m_nCol = -1;
};
