#pragma once

#include "HostCardExport.h"

#include <QColor>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QWidget>

#include <memory>

class AnchorFullNameWidget;
class LumoLabelTip;
class NobleAndWardWidget;
class TipBox;

namespace Ui {
class AnchorInfoClass;
}

// The room window's anchor card: the anchor's head picture, name, union
// number, growth-level picture and growth bar, an identity icon, and the
// buttons of the noble page and of the anchor-contract page.
//
// The card refreshes itself from ShowDataManager's anchor record whenever the
// room hub reports a new or changed anchor (UpDataUI_GetAnchorInfo_signle).
// A head picture id shorter than 10 characters is a system picture number,
// asked of the host side (its answer arrives as
// UpdateUi_GetUserSystemHeadPic_Signal); a longer one is a path on the image
// host, downloaded into "./skin/image/" and shown from there.
//
// The download waits in a local event loop, so the card's slots - another
// refresh, a reset, the card's destruction - can run before it returns. A
// refresh that finds, after its download, that a newer refresh or a reset
// has taken over shows nothing of its stale record; the picture shown is the
// one the latest refresh asked for. GUI thread only.
class HOSTCARD_EXPORT AnchorInfoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AnchorInfoWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~AnchorInfoWidget() override;

    // Clears the name, number, identity icons and growth tip; the head
    // picture, level picture and growth bar keep what they show.
    void ResetAnchorInfo();
    void SetAncLevPic(QString path);
    // The picture of a growth level (none below 1 or above 60).
    void UpdateAncLevPic(int level);
    // Shows the name, shortened to the label with the full name offered in a
    // hover pop-up when it does not fit.
    void SetAnchorFullName(QString name);
    // A picture that cannot be loaded shows the default head picture.
    void SetAnchorPic(QString path);
    // An invalid colour is ignored; the card shows the colour at its next paint.
    void SetBgColor(QColor color);
    void SetNobleSysPic(QString path);
    void SetContractPic(QString path);
    // With useToolTip the tip text becomes the label's tool tip, otherwise
    // tipWidget becomes its hover pop-up; the label is shown.
    void SetIdentyInfo(LumoLabelTip* label, QString picturePath, bool useToolTip, QString tip,
                       QWidget* tipWidget);
    void SetNumLabel(int n);
    // A style sheet file (GBK text); a file that cannot be opened changes nothing.
    void SetStyleSheet(QString path);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void AnchorPicBtnClick();
    void NobleBtnClick();
    void ContractBtnClick();
    void UpdateAnchorInfo();
    void UpdateAnchorHeadPic(QPixmap pixmap);
    void SetActUserPic();

private:
    // Gives the tip box its first three rows as they are before any anchor.
    void resetTipBoxRows();
    // Attaches the full-name pop-up to the name label at its current place.
    void attachFullNamePopup();
    void showHeadPicture(const QPixmap& picture);

    std::unique_ptr<Ui::AnchorInfoClass> ui;
    int m_lastWidth = 0;
    int m_curWidth = 0;
    QColor m_bgColor;
    std::unique_ptr<NobleAndWardWidget> m_nobleWidget; // a window of its own
    QString m_fullName;
    std::unique_ptr<AnchorFullNameWidget> m_fullNameWidget; // a window of its own
    std::unique_ptr<TipBox> m_tipBox;                       // a window of its own

    // Refreshes and resets so far: a refresh whose download returns after a
    // later one began is stale.
    // The local head picture the latest refresh wants (empty: none).
    QString m_wantedHeadPicture;
    // Head picture addresses being downloaded by a refresh still waiting.
    QSet<QString> m_headDownloads;
};
