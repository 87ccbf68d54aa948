/*
 * The cell keeps the owner's details as plain values and writes them into its card only when the
 * pointer enters. The card is then sized to the cell, shown and raised above the car picture, and
 * leaving hides it again.
 */
#pragma once

// One cell of the car park and the owner card that covers it on hover.

#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class CarWidget;
class CarInfo;
} // namespace Ui

class CarInfo : public QWidget
{
    Q_OBJECT

public:
    explicit CarInfo(QWidget* parent = nullptr);
    ~CarInfo() override;

    void SetCarInfo(QString brandPic, QString carName, int nobleLevel, QString nickName);

    Ui::CarInfo* form() const { return ui.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Ui::CarInfo> ui;
};

class CarWidget : public QWidget
{
public:
    CarWidget();
    ~CarWidget() override;

    void SetCarPic(QString path);
    // Only stores the values, so a card that is already showing keeps its old text until the
    // pointer enters again.
    void SetCarInfo(QString brandPic, QString carName, int nobleLevel, QString nickName);

    Ui::CarWidget* form() const { return ui.get(); }
    CarInfo* card() const { return m_pCarInfo; }
    QString carPic() const { return m_strCarPic; }
    QString nickName() const { return m_strNickName; }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::CarWidget> ui;
    QString m_strCarPic;
    QString m_strBrandPic;
    QString m_strCarName;
    int m_nNobleLevel = 0;
    QString m_strNickName;
    CarInfo* m_pCarInfo = nullptr; // child of the cell
};
