#pragma once

// The search popup under the audience panel's search box: a frameless,
// translucent window around one list of matching users.

#include <QWidget>

#include <memory>

class LumoLazyListWidget;

namespace Ui {
class SerFilterUserListWidgetClass;
}

class SerFilterUserListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SerFilterUserListWidget(QWidget* parent = nullptr,
                                     Qt::WindowFlags flags = Qt::WindowFlags());
    ~SerFilterUserListWidget() override;

    LumoLazyListWidget* GetSerUserListWidget() const;

private:
    std::unique_ptr<Ui::SerFilterUserListWidgetClass> ui;
};
