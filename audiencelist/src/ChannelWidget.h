#pragma once

// The channel header above the audience list: the channel's picture, its
// name (elided to the space the header has) and the online count. A right
// click pops up the channel menu that the audience panel hands over.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QMenu;

namespace Ui {
class ChannelWidgetClass;
}

class ChannelWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ChannelWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ChannelWidget() override;

    void SetChannelName(QString name);
    QString GetChannelName() const { return m_strChannelName; }
    void SetOnlineUserCount(int count);
    int GetOnlineUserCount() const { return m_nOnlineUserCount; }
    // Not owned; null shows no menu.
    void SetChannelMenu(QMenu* menu);
    // Empty name, count 0, "(0)".
    void InitChannelInfo();

    // Height of one channel-menu entry and the menu's width.
    static constexpr int kMenuEntryHeight = 28;
    static constexpr int kMenuWidth = 182;

public slots:
    void UpdateChannelInfo(int nChannelID);
    void UpdateOnlineUserCount();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_strChannelName;
    std::unique_ptr<Ui::ChannelWidgetClass> ui;
    QPointer<QMenu> m_channelMenu;
    int m_nLastWidth = 0;
    int m_nCurWidth = 0;
    int m_nOnlineUserCount = 0;
};
