#pragma once

// The small card a gift cell shows beside the pointer: the gift's
// animation, its name and prices, a remark and the line that tells how many
// pieces sent at once trigger its effect. Each gift cell owns one, made
// without parent, fills it with its gift, shows it 10 pixels right of and
// below the pointer on entry and hides it on exit. A card that would leave
// the screen there moves to the other side of the pointer; its width grows
// with its lines up to kMaxWidth, and longer names, remarks and effect names
// are shortened with "…" (the getters give the texts whole).

#include "GiftInfor.h"
#include "RoomPanelExport.h"

#include <QString>
#include <QWidget>

#include <memory>

class QMovie;

namespace Ui {
class GiftInfoTipUI;
}

class ROOMPANEL_EXPORT GiftInfoTipUI : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDesignedWidth = 281;
    static constexpr int kMaxWidth = 420;

    explicit GiftInfoTipUI(QWidget* parent = nullptr);
    ~GiftInfoTipUI() override;

    // Shows the animation in the file (its first picture at once); it plays
    // while the card shows.
    void SetGiftMovie(QString path);
    // The name, and "(<price1>L币/<price2>L劵)".
    void SetGiftNameAndPrice(QString name, QString price1, QString price2);
    void SetGiftMark(QString mark);
    void SetGiftNum(QString number);
    void SetEffectLevel(QString level);
    // Fills the whole card from one catalogue gift.
    void SetGift(const GiftInfor& info);
    QString GetGiftNum() const;
    QString GetEffectLevel() const;
    // Shows the card 10 pixels right of and below the pointer at `pointer`
    // (screen coordinates), inside the screen that holds it: where the card
    // would leave the screen it goes to the pointer's other side.
    void ShowBeside(const QPoint& pointer);

    Ui::GiftInfoTipUI* form() const { return ui.get(); }
    QMovie* movie() const { return m_pMovie.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // A hidden card keeps its animation stopped: every gift cell owns a
    // card, and a playing one would wake an idle room.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    // 281 pixels wide, or as wide as the longest line needs, up to
    // kMaxWidth; the texts that would make it wider are shortened.
    void fitWidth();
    // The catalogue's texts, shortened where a line would pass kMaxWidth
    // (less `slack` pixels).
    void fitTexts(int slack);
    // As wide as the lines need, and at least the designed width.
    void fitToLines();
    int neededWidth();
    // Back inside the screen's available area, on the other side of the
    // pointer where the card crosses the right or the bottom edge.
    void keepOnScreen();

    std::unique_ptr<Ui::GiftInfoTipUI> ui;
    std::unique_ptr<QMovie> m_pMovie;
    QString m_name;
    QString m_mark;
    QString m_level;
};
