#pragma once

#include <QLineEdit>

// The search box's line edit: reports Enter/Return and the loss of the
// keyboard focus, which closes the search box.
class QLineEditEx : public QLineEdit
{
    Q_OBJECT

public:
    explicit QLineEditEx(QWidget* parent = nullptr);
    ~QLineEditEx() override;

signals:
    void loseFocus();
    void sigPressEnter();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
