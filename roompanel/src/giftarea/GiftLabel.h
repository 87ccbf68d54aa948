#pragma once

// One gift of the gift table: shows the still picture, plays the animated
// picture while hovered and shows the selected picture while selected; its
// tip window shows the gift's picture, prices, description and effect.

#include "GiftInfor.h"
#include "RoomPanelExport.h"

#include <QLabel>

#include <memory>

class GiftInfoTipUI;
class QMovie;

class ROOMPANEL_EXPORT GiftLabel : public QLabel
{
    Q_OBJECT

public:
    explicit GiftLabel(QWidget* parent = nullptr);
    ~GiftLabel() override;

    // Keeps the data and fills the tip with it.
    void SetGiftInfor(const GiftInfor& info);
    const GiftInfor& giftInfo() const { return m_GiftInfor; }
    // The still, hover (animated) and selected pictures; shows the still one.
    void SetPictures(const QString& normal, const QString& movie, const QString& selected);
    // Shows the selected or the still picture and announces the gift id.
    void SetSelected(bool on);
    bool isSelected() const { return m_bSelected; }
    // The picture file shown now (the hover animation while it plays).
    QString shownPicture() const { return m_strShown; }
    bool moviePlaying() const;
    GiftInfoTipUI* tip() const { return m_pTip.get(); }

    // Stored by the gift table: the record's fourth integer and the
    // catalogue order number.
    int m_nDownloadId = 0;
    int m_nGiftKey = 0;

signals:
    void signal_clickedLabel(void* label);
    void LabelSelectedPath(QString Giftid);
    void signal_enterlabel(void* templabel, QString Giftid);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showPicture(const QString& picture);
    void stopMovie();

    GiftInfor m_GiftInfor;
    QString m_strNormalPic;
    QString m_strMoviePic;
    QString m_strSelectPic;
    QString m_strShown;
    std::unique_ptr<QMovie> m_pMovie; // made on the first hover
    bool m_bSelected = false;
    std::unique_ptr<GiftInfoTipUI> m_pTip; // a top-level tip window
};
