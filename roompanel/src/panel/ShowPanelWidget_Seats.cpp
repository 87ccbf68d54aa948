// VIP seats and the weekly contribution ranking: two lists of 12 rows,
// refilled in place from the data library's lists (read under their
// mutexes) and paged by 12 with two buttons each.

#include "LumoPushButtonEx.h"
#include "ShowDataManager.h"
#include "ShowPanelWidget.h"
#include "panel/PanelLog.h"
#include "seats/UserListWidget.h"
#include "ui_ShowPanelWidget.h"

#include <QMutexLocker>

using roompanel::detail::kVipLog;
using roompanel::detail::panelLog;

namespace {

// One page is also the number of rows each list is given, so a list index minus the page's start
// index is the row number.
constexpr int kPageSize = 12;
const QString kLeftOn = QStringLiteral(":/GiftWeb/skin/but_pagel.png");
const QString kLeftOff = QStringLiteral(":/GiftWeb/skin/but_pagel_nostate.png");
const QString kRightOn = QStringLiteral(":/GiftWeb/skin/but_pager.png");
const QString kRightOff = QStringLiteral(":/GiftWeb/skin/but_pager_nostate.png");

// Returns the row's cell, appending a blank one when the row has none. AddCell appends at the end,
// so a new cell lands at this row only if the row equals the list's count; the fill loops ensure
// that for a short list by asking for rows in rising order from 0.
template <typename Row> Row* rowAt(UserListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    auto* cell = item ? qobject_cast<Row*>(list->itemWidget(item)) : nullptr;
    if (!cell) {
        cell = new Row(QString(), QString()); // owned by the list once added
        list->AddCell(cell);
    }
    return cell;
}

void resetRows(UserListWidget* list)
{
    // Clears names, badges and the has-user flag but keeps the cells, so a refill reuses the
    // widgets. A row whose widget is not a UserInforCell is skipped.
    for (int row = 0; row < list->count() && row < kPageSize; ++row) {
        if (auto* cell = qobject_cast<UserInforCell*>(list->itemWidget(list->item(row)))) {
            cell->ResetCell();
        }
    }
}

// Fills rows 0.. with elements [start, end) of a list that the caller holds
// locked; end is bounded by the list's size.
void fillVip(UserListWidget* list, const QList<SHOW_USER_INFO>& users, int start, int end,
             bool logRows)
{
    // The left buttons pass start + 12 without looking at the size. If the list has shrunk to 5
    // entries and start is 12, end becomes 5, the loop does not run and the page stays blank.
    end = qMin(end, users.size());
    for (int i = start; i < end; ++i) {
        const SHOW_USER_INFO& user = users.at(i);
        if (logRows) {
            panelLog(kVipLog,
                     QStringLiteral("UpdateVipTopUser -- i:%1, UserCount:%2, nEndIndex:%3")
                         .arg(i)
                         .arg(users.size())
                         .arg(end),
                     __LINE__);
            panelLog(kVipLog,
                     QStringLiteral("UpdateVipTopUser2 -- m_strUserNickName:%1, m_nUserID: %2")
                         .arg(user.m_strNickName)
                         .arg(user.m_nUserID),
                     __LINE__);
        }
        // With start 12, element 12 goes to row 0 and element 23 to row 11.
        auto* cell = rowAt<UserInforCellVip>(list, i - start);
        cell->SetUserName(user.m_strNickName);
        cell->SetNobleLevel(user.m_nNobleLevel);
        // ResetCell cleared this flag, and a hover card is shown only when it is set, so each
        // filled row has to set it again.
        cell->SetHasUser(true);
    }
}

void fillContribute(UserListWidget* list, const QList<CONTRIUSER_INFO>& users, int start, int end)
{
    end = qMin(end, users.size());
    for (int i = start; i < end; ++i) {
        const CONTRIUSER_INFO& user = users.at(i);
        auto* cell = rowAt<UserInforCellContribute>(list, i - start);
        cell->SetUserName(user.m_strNickName);
        // The level changes the row's badge at once; the value is just stored in the cell and
        // becomes text when the mouse enters the row and its hover card is built.
        cell->SetNobleLevelAndValue(user.m_nRankLevel, static_cast<quint64>(user.m_nRankValue1));
        cell->SetHasUser(true);
    }
}

void setButton(LumoPushButtonEx* button, bool enabled, const QString& picture)
{
    button->setEnabled(enabled);
    button->setNorPic(picture);
    button->update();
}

} // namespace

// Meant to run once, after the form is set up: AddCell appends, so a second call would leave 24
// rows, of which resetRows and the fills reach the first 12.
void ShowPanelWidget::InitVipTopUser()
{
    for (int i = 0; i < kPageSize; ++i) {
        ui->vipUserListWidget->AddCell(new UserInforCellVip(QString(), QString()));
    }
}

void ShowPanelWidget::InitContributeTopUser()
{
    for (int i = 0; i < kPageSize; ++i) {
        ui->spendMoneyWidget->AddCell(new UserInforCellContribute(QString(), QString()));
    }
}

// Clears the rows alone; the start index and the buttons keep their state, so a following fill
// shows the same page.
void ShowPanelWidget::ResetVipTopUser()
{
    resetRows(ui->vipUserListWidget);
}

void ShowPanelWidget::ResetContributeTopUser()
{
    resetRows(ui->spendMoneyWidget);
}

// Redraws the current page without moving it. It touches widgets, so it must run on the GUI
// thread.
void ShowPanelWidget::UpdateVipTopUser()
{
    ShowDataManager* data = ShowDataManager::instance();
    {
        // Held from reading the size to the last row, because fillVip works on references into the
        // shared list. ResetVipTopUser takes no lock, so it can be called inside.
        QMutexLocker lock(&data->m_vipUserMutex);
        const int count = data->m_vipUserList.size();
        const int start = m_nVipStartIndex;
        int end = count;
        // With 30 users, start 12 gives 24 < 30, so end is 24 and a further page exists; start 24
        // gives 36, so end stays 30 and six rows are filled.
        if (start + kPageSize < count) {
            ui->m_VipRightButton->setNorPic(kRightOn);
            end = start + kPageSize;
        } else {
            ui->m_VipRightButton->setNorPic(kRightOff);
        }
        // A short last page fills fewer than 12 rows; without this, the others would keep the
        // previous page's users.
        ResetVipTopUser();
        fillVip(ui->vipUserListWidget, data->m_vipUserList, start, end, true);
    }
    update();
}

// The argument is ignored: the rows depend on the start index and the stored list alone.
void ShowPanelWidget::UpdateContributeTopUser(qlonglong)
{
    ShowDataManager* data = ShowDataManager::instance();
    {
        QMutexLocker lock(&data->m_expendTopUserMutex);
        const int count = data->m_expendTopUserList.size();
        const int start = m_nContributeStartIndex;
        int end = count;
        if (start + kPageSize < count) {
            ui->m_ContributeRightButton->setNorPic(kRightOn);
            end = start + kPageSize;
        } else {
            ui->m_ContributeRightButton->setNorPic(kRightOff);
        }
        ResetContributeTopUser();
        fillContribute(ui->spendMoneyWidget, data->m_expendTopUserList, start, end);
    }
    update();
}

void ShowPanelWidget::on_VipLeftButton_clicked()
{
    // On the first page the start index is 0 and 0 - 12 is negative, so the click changes nothing.
    if (m_nVipStartIndex - kPageSize < 0) {
        return;
    }
    m_nVipStartIndex -= kPageSize;
    setButton(ui->m_VipLeftButton, m_nVipStartIndex != 0,
              m_nVipStartIndex != 0 ? kLeftOn : kLeftOff);
    // The page just left lies after this one, so the way forward is enabled without checking the
    // list's size.
    setButton(ui->m_VipRightButton, true, kRightOn);
    ResetVipTopUser();
    ShowDataManager* data = ShowDataManager::instance();
    {
        QMutexLocker lock(&data->m_vipUserMutex);
        fillVip(ui->vipUserListWidget, data->m_vipUserList, m_nVipStartIndex,
                m_nVipStartIndex + kPageSize, false);
    }
    update();
}

void ShowPanelWidget::on_VipRightButton_clicked()
{
    ShowDataManager* data = ShowDataManager::instance();
    {
        QMutexLocker lock(&data->m_vipUserMutex);
        const int count = data->m_vipUserList.size();
        // With 24 users and start 12, 24 <= 24 means this is the last page. The locker releases
        // the mutex on this early return too.
        if (count <= m_nVipStartIndex + kPageSize) {
            return;
        }
        // Moved only after the check under the same lock, so the new page holds at least one user.
        // With 25 users, start 12 becomes 24, end is cut from 36 to 25 and the right button is
        // disabled.
        m_nVipStartIndex += kPageSize;
        int end = m_nVipStartIndex + kPageSize;
        if (count <= end) {
            setButton(ui->m_VipRightButton, false, kRightOff);
            end = count;
        } else {
            setButton(ui->m_VipRightButton, true, kRightOn);
        }
        setButton(ui->m_VipLeftButton, true, kLeftOn);
        ResetVipTopUser();
        fillVip(ui->vipUserListWidget, data->m_vipUserList, m_nVipStartIndex, end, false);
    }
    update();
}

void ShowPanelWidget::on_ContributeLeftButton_clicked()
{
    if (m_nContributeStartIndex - kPageSize < 0) {
        return;
    }
    m_nContributeStartIndex -= kPageSize;
    // Stepping from 24 to 12 leaves the left button enabled; stepping from 12 to 0 disables it.
    setButton(ui->m_ContributeLeftButton, m_nContributeStartIndex != 0,
              m_nContributeStartIndex != 0 ? kLeftOn : kLeftOff);
    setButton(ui->m_ContributeRightButton, true, kRightOn);
    ResetContributeTopUser();
    ShowDataManager* data = ShowDataManager::instance();
    {
        QMutexLocker lock(&data->m_expendTopUserMutex);
        fillContribute(ui->spendMoneyWidget, data->m_expendTopUserList, m_nContributeStartIndex,
                       m_nContributeStartIndex + kPageSize);
    }
    update();
}

void ShowPanelWidget::on_ContributeRightButton_clicked()
{
    ShowDataManager* data = ShowDataManager::instance();
    {
        // The ranking has its own mutex and start index, so paging it neither waits for the VIP
        // list's lock nor moves the VIP page.
        QMutexLocker lock(&data->m_expendTopUserMutex);
        const int count = data->m_expendTopUserList.size();
        if (count <= m_nContributeStartIndex + kPageSize) {
            return;
        }
        m_nContributeStartIndex += kPageSize;
        int end = m_nContributeStartIndex + kPageSize;
        if (count <= end) {
            setButton(ui->m_ContributeRightButton, false, kRightOff);
            end = count;
        } else {
            setButton(ui->m_ContributeRightButton, true, kRightOn);
        }
        setButton(ui->m_ContributeLeftButton, true, kLeftOn);
        ResetContributeTopUser();
        fillContribute(ui->spendMoneyWidget, data->m_expendTopUserList, m_nContributeStartIndex,
                       end);
    }
    update();
}
