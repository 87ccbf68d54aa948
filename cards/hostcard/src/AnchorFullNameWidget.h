#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class AnchorFullNameWidgetClass;
}

// The anchor card's pop-up with the anchor's full name, shown while the
// pointer is over the shortened name (or over the pop-up itself).
class AnchorFullNameWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AnchorFullNameWidget(QWidget* parent = nullptr);
    ~AnchorFullNameWidget() override;

    // Shows a non-empty name; an empty one is ignored. The pop-up takes the
    // size the name needs.
    void SetFullName(const QString& name);
    QString FullName() const;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Ui::AnchorFullNameWidgetClass> ui;
};
