#pragma once

#include "WidgetKitExport.h"

#include <QString>
#include <QWidget>

#include <memory>

class PromptWidget;
class QCheckBox;
class QLabel;

namespace Ui {
class AncLevTipWidgetClass;
}

// An anchor's hover card, shown by the audience list next to an anchor's
// row: picture, name and level badge, and for the room's current anchor the
// check box "直播时通知我" that subscribes to, or unsubscribes from, the
// anchor's live-start notices. Unsubscribing asks for a confirmation first;
// the own user cannot subscribe to himself.
//
// The card asks the room hub for the anchor's pictures each time it is
// shown and hides itself when the pointer leaves it. GUI thread only.
class WIDGETKIT_EXPORT AncLevTipWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AncLevTipWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~AncLevTipWidget() override;

    void SetUserId(qint64 userId);
    qint64 UserId() const { return m_nUserId; }
    // The picture at path, scaled to 264 x 228; one that cannot be loaded
    // leaves the old one.
    void SetAncPic(QString path);
    // The name, centred horizontally on the card.
    void SetAncName(QString name);
    // The level badge: none for 0, then one picture per ten levels.
    void SetAncLenPic(int level);
    void SetNoticeSelected(bool selected);
    void InitSubWidgets();

public slots:
    void DirBroNoticeMe();
    void slot_cancel_clicked(void*);
    // result 1: the subscription request failed; the box goes back.
    void UpdateDirBroNoticeRes(qint64 result, qint64 anchorId);
    void UpdateAncPicsInfo(qint64 userid);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The box can be checked only when the room has a current anchor who is
    // not the own user.
    void updateCheckable();

    std::unique_ptr<Ui::AncLevTipWidgetClass> ui;
    QLabel* m_pLevelLabel = nullptr;
    QWidget* m_pHeaderBar = nullptr;
    QLabel* m_pNameLabel = nullptr;
    QWidget* m_pBottomBar = nullptr;
    QCheckBox* m_pNoticeCheckBox = nullptr;
    std::unique_ptr<PromptWidget> m_pCancelPrompt; // separate windows, owned here
    std::unique_ptr<PromptWidget> m_pSelfPrompt;
    qint64 m_nUserId = 0;
    QString m_strLevelPicture;

    // Kept for the tests, which reach them through AncLevTipWidgetTestAccess.
    friend struct AncLevTipWidgetTestAccess;
    // The badge picture last chosen (empty for level 0).
    QString AncLevelPicture() const { return m_strLevelPicture; }
    PromptWidget* CancelPrompt() const { return m_pCancelPrompt.get(); }
    QCheckBox* NoticeCheckBox() const { return m_pNoticeCheckBox; }
    PromptWidget* SelfPrompt() const { return m_pSelfPrompt.get(); }
};
