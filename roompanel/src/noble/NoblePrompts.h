#pragma once

// The ways to the service's noble page from the room: the pop-up UpToNoble
// that lists the star anchors of the microphone queue (five to a page), its
// rows StarAnchorCell with an "open" or "renew" button, and the small
// prompt PurchaseNoble that the gift area shows under the shout box.

#include "MicRecords.h"

#include <QFrame>
#include <QString>
#include <QWidget>

#include <memory>

class NobleAndWardWidget;

namespace Ui {
class UpToNoble;
class StarAnchorCell;
class purchaseNoble;
} // namespace Ui

namespace roompanel {
namespace detail {

enum class NoblePage
{
    Open,  // "/Noble/index?info=1&data="
    Renew, // "/Noble/index?info=2&action=renewal&data="
    Detail // "/Noble/detail/?info=1&data="
};

struct NoblePageParty
{
    qint64 userId = 0;
    qint64 publicNumber = 0;
    QString nickname;
};

// The compact JSON object of the page's data value, keys in the page's
// order: UserID, UserLumonum, UserNick, AnchorID, AnchorLumonum,
// AnchorNick, ChannelID (the channel id as a string).
QString nobleDataJson(const NoblePageParty& self, const NoblePageParty& anchor, quint64 channelId);
// The page address on the service's web host (HTTPS), with the data value
// percent-encoded so that no nickname can end it or start another query
// item. The token data is not part of it.
QString noblePageAddress(NoblePage page, const NoblePageParty& self, const NoblePageParty& anchor,
                         quint64 channelId);

} // namespace detail
} // namespace roompanel

class UpToNoble : public QFrame
{
    Q_OBJECT

public:
    explicit UpToNoble(QWidget* parent = nullptr);
    ~UpToNoble() override;

    // Rebuilds the pages from the microphone queue's star anchors.
    void UpdateAnchorPages();
    int GetAnchorCount() const { return m_nAnchorCount; }

    Ui::UpToNoble* form() const { return ui.get(); }

signals:
    void sigUpToNobleIconBtnClicked();

public slots:
    void changeLeftRightButtonState();

protected:
    void leaveEvent(QEvent* event) override;

private:
    // The page buttons: one page back (-1) or on (1), within the pages.
    void turnPage(int step);

    std::unique_ptr<Ui::UpToNoble> ui;
    int m_nAnchorCount = 0;
};

class StarAnchorCell : public QWidget
{
    Q_OBJECT

public:
    explicit StarAnchorCell(QWidget* parent = nullptr);
    ~StarAnchorCell() override;

    void SetMicUserCell(MicUserCell cell);
    void UpdateButtonText();

    Ui::StarAnchorCell* form() const { return ui.get(); }
    NobleAndWardWidget* nobleDialog() const { return m_pNobleAndWardWidget.get(); }
    // The address last loaded into the noble dialog.
    QString lastAddress() const { return m_strLastAddress; }

public slots:
    void upToNobleButtonClicked();

private:
    std::unique_ptr<Ui::StarAnchorCell> ui;
    MicUserCell m_MicUserCell;
    std::unique_ptr<NobleAndWardWidget> m_pNobleAndWardWidget;
    QString m_strLastAddress;
};

class PurchaseNoble : public QFrame
{
    Q_OBJECT

public:
    explicit PurchaseNoble(QWidget* parent = nullptr);
    ~PurchaseNoble() override;

    Ui::purchaseNoble* form() const { return ui.get(); }

signals:
    void ClosePuchaseForm();
    void OpenNobleForm();

private:
    std::unique_ptr<Ui::purchaseNoble> ui;
};
