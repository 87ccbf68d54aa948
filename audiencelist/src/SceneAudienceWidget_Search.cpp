// The audience panel's search box: a line edit that opens from the search
// button, converts what is typed to nickname initials and lists the matching
// room users in a popup; Enter or a click on a match scrolls the audience
// list to that user.

#include "LumoLabel.h"
#include "LumoLazyListWidget.h"
#include "NameInitials.h"
#include "SceneAudienceWidget.h"
#include "SerFilterUserListWidget.h"
#include "ShowDataManager.h"
#include "UserInfoItemWidget.h"
#include "ui_SceneAudienceWidget.h"

#include <QMutexLocker>

#include <vector>

namespace {

const QColor kPopupSelectionColor(212, 231, 204, 255);
const QColor kMatchRowColor(222, 235, 217, 255);
const QSize kMatchRowSize(423, 22);
// The open search box: its width while empty, and the least the line edit
// keeps beside the icons.
constexpr int kSearchBoxWidth = 105;
constexpr int kSearchEditMinWidth = 30;
const QString kSearchBoxSheet = QStringLiteral(
    "QWidget#m_searchWidget{border-image:url(:/SceneAudienceWidget/box_search_hot) 11 10 11 10 "
    "stretch stretch; border:13px;}");

} // namespace

const SceneAudienceWidget::SearchKey& SceneAudienceWidget::searchKey(const SHOW_USER_INFO& user)
{
    // Converting every nickname on every keystroke made typing cost the
    // whole room's GBK conversions; a user's key is made again only when
    // his nickname or number changed.
    SearchKey& key = m_searchKeys[user.m_nUserID];
    if (key.initials.isNull() || key.nickName != user.m_strNickName) {
        key.nickName = user.m_strNickName;
        key.initials = audiencelist::detail::initialsOf(user.m_strNickName);
        if (key.initials.isNull()) {
            key.initials = QByteArray(""); // made, even when empty
        }
    }
    if (key.numberText.isNull() || key.number != user.m_nLumonum) {
        key.number = user.m_nLumonum;
        key.numberText = QByteArray::number(static_cast<quint64>(user.m_nLumonum));
    }
    return key;
}

UserInfoItemWidget* SceneAudienceWidget::makeSearchRow(int row)
{
    if (row < 0 || row >= static_cast<int>(m_matchRecords.size())) {
        return nullptr;
    }
    const SHOW_USER_INFO& user = m_matchRecords[static_cast<std::size_t>(row)];
    auto* item = new UserInfoItemWidget(nullptr, Qt::WindowFlags()); // the popup takes it
    item->SetCurItemBgColor(kMatchRowColor);
    // The row's id, so that its menu is prepared for the right user.
    item->SetItemDate(user.m_nUserID);
    item->SetItemMenu(m_userRightClickMenu);
    item->SetListType(UserInfoItemWidget::SearchList);
    item->SetUserInfo(user, UserInfoItemWidget::SearchList);
    return item;
}

void SceneAudienceWidget::fitSearchBox()
{
    // The line edit takes what the box leaves beside its visible buttons
    // (the layout never lays a button over it), so what is typed never runs
    // under the clear or the confirm icon. An empty box keeps its width;
    // while there is text, and so the two icons, it may take the head's
    // spare room to the right.
    QLineEditEx* edit = ui->m_seaTextEdit;
    edit->setMinimumWidth(kSearchEditMinWidth);
    edit->setMaximumWidth(QWIDGETSIZE_MAX);
    ui->horizontalLayout_2->setStretchFactor(edit, 1);
    ui->horizontalSpacer_2->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    ui->horizontalLayout_2->invalidate();
    QWidget* area = ui->m_searchWidget;
    if (m_bFirstShow) {
        return; // still closed as built
    }
    const bool icons = !ui->m_clearBtn->isHidden() || !ui->m_enterBtn->isHidden();
    area->setMinimumWidth(kSearchBoxWidth);
    area->setMaximumWidth(icons ? QWIDGETSIZE_MAX : kSearchBoxWidth);
    ui->horizontalLayout->setStretchFactor(area, 1);
}

void SceneAudienceWidget::InitSerUserListWidget()
{
    // Under the room window's frame (the third ancestor), so that the popup
    // can lie over the lists; a shallower panel takes its topmost ancestor.
    QWidget* owner = this;
    for (int level = 0; level < 3 && owner->parentWidget(); ++level) {
        owner = owner->parentWidget();
    }
    m_serUserListWidget = new SerFilterUserListWidget(owner, Qt::WindowFlags()); // owner's child
    m_serUserListWidget->setFixedWidth(ui->m_searchWidget->width() + 5);
    m_serUserListWidget->setFixedHeight(50);
    m_serUserListWidget->GetSerUserListWidget()->SetSelItemColor(kPopupSelectionColor);
    m_serUserListWidget->hide();
    m_serUserListWidget->GetSerUserListWidget()->SetRowFactory(
        [this](int row) { return makeSearchRow(row); });
    connect(m_serUserListWidget->GetSerUserListWidget(), &LumoListWidget::ItemData, this,
            &SceneAudienceWidget::GetClickItemData);
}

void SceneAudienceWidget::closeSearchBox()
{
    m_strSearchText = ui->m_seaTextEdit->text();
    ui->m_seaTextEdit->hide();
    ui->m_clearBtn->hide();
    ui->m_enterBtn->hide();
    m_tipLabel->hide();
    ui->m_searchBtn->setNorPic(QStringLiteral(":/SceneAudienceWidget/but_location_nor"));
    ui->m_searchBtn->setEntPic(QStringLiteral(":/SceneAudienceWidget/but_location_hot"));
    ui->m_searchBtn->setPrePic(QStringLiteral(":/SceneAudienceWidget/but_location_push"));
    ui->m_searchWidget->setStyleSheet(QString());
}

void SceneAudienceWidget::ShowSearchWidget()
{
    if (!ui->m_seaTextEdit->isHidden()) {
        closeSearchBox();
        return;
    }
    ui->m_seaTextEdit->show();
    ui->m_seaTextEdit->setFocus();
    m_bFirstShow = false;
    m_tipLabel->move(ui->m_seaTextEdit->pos() + QPoint(5, 3));
    m_tipLabel->setFixedHeight(16);
    m_tipLabel->setFixedWidth(65);
    if (m_strSearchText.isEmpty()) {
        m_tipLabel->show();
    } else {
        ui->m_seaTextEdit->setText(m_strSearchText);
        ui->m_clearBtn->show();
        ui->m_enterBtn->show();
    }
    fitSearchBox();
    const QString picture = QStringLiteral(":/SceneAudienceWidget/but_location_nor");
    ui->m_searchBtn->setNorPic(picture);
    ui->m_searchBtn->setEntPic(picture);
    ui->m_searchBtn->setPrePic(picture);
    ui->m_searchWidget->setStyleSheet(kSearchBoxSheet);
}

void SceneAudienceWidget::EditLoseFocus()
{
    if (m_serUserListWidget) {
        m_serUserListWidget->hide();
    }
    closeSearchBox();
}

void SceneAudienceWidget::TipLabelClick()
{
    m_tipLabel->hide();
    ui->m_seaTextEdit->setFocus();
}

void SceneAudienceWidget::ClearSearchEdit()
{
    ui->m_seaTextEdit->setText(QString());
    ui->m_seaTextEdit->setFocus();
}

void SceneAudienceWidget::SerEdTextChange(QString str)
{
    if (str.isEmpty()) {
        m_tipLabel->show();
        ui->m_clearBtn->hide();
        ui->m_enterBtn->hide();
        fitSearchBox();
        if (m_serUserListWidget) {
            m_serUserListWidget->hide();
        }
        return;
    }
    const QByteArray initials = audiencelist::detail::initialsOf(str);
    m_tipLabel->hide();
    ui->m_clearBtn->show();
    ui->m_enterBtn->show();
    fitSearchBox();
    if (initials.isEmpty()) {
        // The text starts with a character that has no initial (a
        // second-level character, a symbol): its pattern would be empty and
        // find everyone, though nobody's name holds what was typed.
        showNoMatches();
        return;
    }
    SearchUser(initials.constData());
}

void SceneAudienceWidget::showNoMatches()
{
    if (m_bSearching || !m_serUserListWidget) {
        return;
    }
    m_matchIds.clear();
    m_matchRecords.clear();
    m_serUserListWidget->GetSerUserListWidget()->ClearListWidget();
    m_serUserListWidget->hide();
}

void SceneAudienceWidget::SearchUser(const char* pattern)
{
    if (m_bSearching || !m_serUserListWidget) {
        return;
    }
    m_matchIds.clear();
    LumoLazyListWidget* popupList = m_serUserListWidget->GetSerUserListWidget();
    popupList->ClearListWidget();
    m_bSearching = true;

    m_serUserListWidget->move(ui->m_searchWidget->x() + 1,
                              ui->m_headWidget->y() + ui->m_searchWidget->height() + 1);
    m_serUserListWidget->setContentsMargins(0, 0, 0, 0);

    // Byte by byte and case-sensitive, in the initials and in the public
    // number's digits.
    const QByteArray wanted(pattern ? pattern : "");
    m_matchRecords.clear();
    if (ShowDataManager* data = ShowDataManager::instance()) {
        QMutexLocker locker(&data->m_onlineUserMutex);
        auto consider = [&](const SHOW_USER_INFO& user) {
            const SearchKey& key = searchKey(user);
            if (key.initials.contains(wanted) || key.numberText.contains(wanted)) {
                m_matchRecords.push_back(user);
            }
        };
        for (const SHOW_USER_INFO& user : qAsConst(data->m_userInfoMap)) {
            consider(user);
        }
        for (const SHOW_USER_INFO& user : qAsConst(data->m_ChannelUserList)) {
            consider(user);
        }
    }

    // The matches become entries; their widgets are made as they come into
    // view.
    const int matches = static_cast<int>(m_matchRecords.size());
    {
        const LumoLazyListWidget::InsertBatch batch(popupList);
        for (int k = 0; k < matches; ++k) {
            m_matchIds.append(m_matchRecords[static_cast<std::size_t>(k)].m_nUserID);
            auto* entry = new QListWidgetItem; // the popup's list takes it
            entry->setSizeHint(kMatchRowSize);
            popupList->InsertLazyItem(k, entry);
        }
    }

    if (matches > 0) {
        const QWidget* last = popupList->GetItemWidget(matches - 1);
        const int rowHeight = last ? last->height() : kMatchRowSize.height();
        m_serUserListWidget->setFixedHeight(rowHeight * matches);
        m_serUserListWidget->show();
    } else {
        m_serUserListWidget->hide();
    }
    m_bSearching = false;
}

void SceneAudienceWidget::EnterClick()
{
    if (!m_matchIds.isEmpty()) {
        ActiveUserPos(m_matchIds.first());
    }
}

void SceneAudienceWidget::GetClickItemData(int nIndex)
{
    if (nIndex >= 0 && nIndex < m_matchIds.size()) {
        ActiveUserPos(m_matchIds.at(nIndex));
    }
}

char SceneAudienceWidget::convert(wchar_t n)
{
    return audiencelist::detail::initialOfCode(static_cast<quint16>(n));
}

bool SceneAudienceWidget::In(wchar_t start, wchar_t end, wchar_t code)
{
    return audiencelist::detail::codeInRange(static_cast<quint16>(start), static_cast<quint16>(end),
                                             static_cast<quint16>(code));
}

void SceneAudienceWidget::CNtoPY(const char* szCn, char* outEn)
{
    audiencelist::detail::writeInitials(szCn, outEn);
}
