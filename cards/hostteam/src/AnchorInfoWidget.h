#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class AnchorInfoWidget;
}

// The member cell of a supporter team row: the nick name, shortened to the
// cell's width, and the intimacy. It covers its cell, so it reports the
// pointer entering it itself. Internal to this library (the anchor card of
// another library has a class of the same name).
class AnchorInfoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AnchorInfoWidget(QWidget* parent = nullptr);
    ~AnchorInfoWidget() override;

    void SetCell(int row, int col);
    void SetInfo(QString nickName, QString intimacy);

signals:
    void CellEntered(int nRow, int nCol);

protected:
    void enterEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showNickName();

    std::unique_ptr<Ui::AnchorInfoWidget> ui;
    QString m_strNickName;
    QString m_strIntimacy;
    int m_nRow = -1;
    int m_nCol = -1;
};
