#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <memory>

class LumoPushButtonEx;
class QLabel;
class QMovie;
namespace Ui {
class ChannelInfoWidgetClass;
}

// The pill's marquee: draws its text once, or -- when the text is too long
// for the pill -- scrolls it 1 px every 80 ms while shown, wrapping after one
// text width. A click anywhere in it is reported.
class Ticker : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit Ticker(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setScrolling(bool scrolling) { m_scroll = scrolling; }
    bool isScrolling() const { return m_scroll; }
    int offset() const { return m_offset; }
    bool isTimerRunning() const { return m_timerId != 0; }
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_text;
    int m_offset = 0;
    int m_timerId = 0;
    bool m_scroll = false;
};

// The channel pill on the title bar. Room look: name, ID and online count,
// centred beside the logo. Lobby look (a room stays open behind the lobby
// page): the name with the sound animation; hovering shows the close button
// and the marquee, whose click returns to the room.
class ChannelInfoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ChannelInfoWidget(QWidget* parent = nullptr,
                               Qt::WindowFlags flags = Qt::WindowFlags());
    ~ChannelInfoWidget() override;

    void SetChannelName(QString name);
    void SetRoomStyle(bool room);
    void ShowIdAndCount(bool show);
    void SetCloseBtnOnHover(bool onHover);
    void ShowCloseBtn(bool show);
    LumoPushButtonEx* GetCloseBtn() const { return m_chnCloseBtn; }
    void SetMovieRunning(bool running);
    int SaveCurWidth();
    bool IsRoomStyle() const { return m_bRoomStyle; }
    void ResetChnInfo();
    Ticker* GetTicker() const { return m_ticker; }

    QString FullName() const { return m_strChannelName; }
    bool IsNameElided() const { return m_bNameElided; }
    bool IsHovered() const { return m_bHovered; }
    bool IsMovieRunning() const;

public slots:
    void UpdateChannelID();
    void UpdateChannelInfo(int nChannelID);
    void UpdateOnlineUserCount();

signals:
    void UpdateChannelInfoPos();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void ApplyRoomWidths();
    void ApplyLobbyWidths();

    std::unique_ptr<Ui::ChannelInfoWidgetClass> ui;
    // The form's controls.
    QLabel* m_gifLabel = nullptr;
    QLabel* m_chnInfoLabel = nullptr;
    QLabel* m_chnIDLabel = nullptr;
    QLabel* m_perNumIconLabel = nullptr;
    QLabel* m_perNumLabel = nullptr;
    LumoPushButtonEx* m_chnCloseBtn = nullptr;
    Ticker* m_ticker = nullptr;

    QString m_strChannelName;
    QMovie* m_movie = nullptr; // child of the pill
    QPixmap m_stillPic;
    int m_nRecordedWidth = 0;
    bool m_bCloseOnHover = false;
    bool m_bNameElided = false;
    bool m_bRoomStyle = true;
    bool m_bHovered = false;
};
