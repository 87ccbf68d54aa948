#pragma once

#include "RoomEngineExport.h"

#include <QWidget>

class ActiveUserInfoWidget;
class QSplitter;

// The room window: the page of the lobby on which a room's panels live. It
// creates the room's cards when it is built, clears them when a room has been
// left and destroys them with itself. The lobby drives it through the
// operations below; the window asks the lobby to leave the room with
// ReturnHallAddExitChannel().
class ROOMENGINE_EXPORT Show : public QWidget
{
    Q_OBJECT

public:
    explicit Show(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~Show() override;

    // The signed-in user's card of the room (never null while the window lives).
    ActiveUserInfoWidget* GetCurUserInfoWidget() const;

    // Places the splitter between the left column (the cards) and the room's
    // centre: `fixed` keeps the left column at `leftWidth` pixels, otherwise
    // the column takes its natural width; `top` and `collapse` are kept for
    // the room panels that lay themselves out from them.
    void SetLeftSplittrerHeight(bool fixed, int leftWidth, int top, bool collapse);
    // The room was left: the cards show nobody again.
    void OnExitChannel();
    // The lobby window has been maximised.
    void setMaxingFlag();
    // Re-divides the splitter after the lobby window changed its size.
    void updateLeftRightSplitter();

    // State the room panels read.
    bool IsMaxing() const { return m_maxing; }
    int LeftWidth() const;
    int ExitCount() const { return m_exitCount; }

signals:
    // The room window's own close control: leave the room and go back to the
    // lobby page.
    void ReturnHallAddExitChannel();

private:
    QSplitter* m_splitter = nullptr;
    QWidget* m_leftColumn = nullptr;
    QWidget* m_centre = nullptr;
    ActiveUserInfoWidget* m_userCard = nullptr;
    bool m_maxing = false;
    bool m_fixedLeft = false;
    int m_fixedLeftWidth = 0;
    int m_exitCount = 0;
};
