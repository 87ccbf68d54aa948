#pragma once

// The two paged seat lists beside the play window: VIP seats (rows of
// UserInforCellVip) and the weekly contribution ranking (rows of
// UserInforCellContribute). Each list keeps at most one hover card.

#include <QListWidget>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;

class UserTip;

namespace Ui {
class UserListCell;
class UserListCell2;
class UserTip;
} // namespace Ui

namespace roompanel {
namespace detail {
// The badge picture of a noble level: 1..7 their icons, anything else
// ":/GiftWeb/null".
QString nobleBadge(int level);
} // namespace detail
} // namespace roompanel

class UserListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit UserListWidget(QWidget* parent = nullptr);
    ~UserListWidget() override;

    // Appends a row holding the cell (25 pixels high).
    void AddCell(QWidget* cell);
    // Deletes the row's widget and item, when the row exists.
    void RemoveCell(int row);

    // The list's one hover card: the previous card is deleted and a new
    // one made in its place.
    UserTip* NewTip();
    UserTip* CurrentTip() const { return m_tip.get(); }

    // Never narrower than its widest row needs: a row takes the list's
    // width whatever its own least width, and a seat's name would be cut to
    // nothing in a column squeezed by the play area beside it.
    QSize minimumSizeHint() const override;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::unique_ptr<UserTip> m_tip;
};

class UserInforCell : public QWidget
{
    Q_OBJECT

public:
    explicit UserInforCell(QWidget* parent = nullptr);

    virtual void SetUserName(QString name);
    virtual void ResetCell();
    void SetHasUser(bool hasUser) { m_bHasUser = hasUser; }
    bool HasUser() const { return m_bHasUser; }
    QString UserName() const { return m_strName; }
    QString LevelPic() const { return m_strLevelPic; }
    quint64 ContributeValue() const { return m_nContributeValue; }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The list this row sits in, if any.
    UserListWidget* ownerList() const;
    // Both row kinds show the nickname and badge in labels of their form;
    // the row remembers them and fills them with its first user.
    void bindLabels(QLabel* nameLabel, QLabel* levelLabel, QString name, QString levelPic);
    // Shows the badge of a noble level.
    void showNobleLevel(int level);
    QString labelName() const;
    // Shows m_strName in the name label: as much of it as the row's width
    // holds, and a short name always whole.
    void showName();

    QLabel* m_nameLabel = nullptr;
    QLabel* m_levelLabel = nullptr;

    QString m_strName;
    QString m_strLevelPic;
    quint64 m_nContributeValue = 0;
    bool m_bHasUser = false;
};

class UserInforCellVip : public UserInforCell
{
    Q_OBJECT

public:
    UserInforCellVip(QString name, QString levelPic, QWidget* parent = nullptr);
    ~UserInforCellVip() override;

    void SetNobleLevel(int level);

    QString shownName() const;

protected:
    void enterEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Ui::UserListCell> ui;
};

class UserInforCellContribute : public UserInforCell
{
    Q_OBJECT

public:
    UserInforCellContribute(QString name, QString levelPic, QWidget* parent = nullptr);
    ~UserInforCellContribute() override;

    void SetNobleLevelAndValue(int level, quint64 value);

    QString shownName() const;

protected:
    void enterEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Ui::UserListCell2> ui;
};

// A row's hover card: nickname and badge, and for the ranking also the
// money icon and the contribution value. A frameless tool window; it hides
// when the mouse has left both the card and its row (checked every 300 ms
// while it shows; a hidden card runs no timer).
class UserTip : public QWidget
{
    Q_OBJECT

public:
    UserTip();
    ~UserTip() override;

    // Takes ownership of the content widgets (first and second always,
    // third and fourth in mode 1); mode 0 is a VIP card, 1 a ranking card.
    void SetContent(QWidget* first, QWidget* second, QWidget* third, QWidget* fourth, int mode,
                    QWidget* cell);

    // The hide check's timer while the card shows, 0 while it is hidden.
    int timerId() const { return m_nTimerId; }
    int mode() const { return m_nMode; }
    QWidget* cell() const { return m_pCell; }
    // Where showing puts the card (global coordinates): at its row's edge,
    // moved as little as needed to lie inside allowedArea().
    QPoint placement() const;
    // The area the card keeps inside (global coordinates): the column that
    // holds its row's list, so that it never covers the panel beside it;
    // when the column is narrower than the card, the panel holding it.
    QRect allowedArea() const;

protected:
    void timerEvent(QTimerEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Sizes the card to its content, no wider than the area it keeps
    // inside: a shortenable text (shown through ElidedText) gives up what
    // is missing.
    void fitContent();
    // The widget whose area a card `width` pixels wide keeps inside.
    QWidget* areaWidget(int width) const;
    // Whether the pointer is on the card or on its row, by where it is
    // rather than by the enter and leave events the widgets last saw: those
    // are not delivered while a mouse button is held, and a card must not
    // stay up because its row missed the pointer's leaving.
    bool pointerOnCardOrRow() const;

    std::unique_ptr<Ui::UserTip> ui;
    QWidget* m_content[4] = {nullptr, nullptr, nullptr, nullptr};
    QPointer<QWidget> m_pCell;
    int m_nMode = 0;
    int m_nTimerId = 0;
};
