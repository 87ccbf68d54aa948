#pragma once

// Shared pieces of the audience library's tests: a room (the data manager
// with the fake network object, an own user and a channel) and an audience
// panel placed three levels deep in a window, as the room window places it.

#include "LumoLabelTip.h"
#include "LumoLazyListWidget.h"
#include "LumoListWidget.h"
#include "RoomTestSupport.h"
#include "SceneAudienceWidget.h"
#include "SerFilterUserListWidget.h"
#include "UserInfoItemWidget.h"
#include "testsupport/qt/QtWait.h"
#include "SceneAudienceWidgetTestAccess.h"

#include <QMenu>
#include <QMutexLocker>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <vector>

namespace audiencetest {

struct UserSpec
{
    UserSpec(qint64 id_, int vip_ = 0, QString nick_ = QString(), qint64 number_ = 0,
             int level_ = 0, int talk_ = 0)
        : id(id_), vip(vip_), nick(std::move(nick_)), number(number_), level(level_), talk(talk_)
    {}

    qint64 id = 0;
    int vip = 0;
    QString nick;
    qint64 number = 0; // public number
    int level = 0;     // manage level
    int talk = 0;
};

class AudienceFixture : public roomtest::RoomFixture
{
protected:
    ~AudienceFixture() override { m_window.reset(); }

    // The panel, built on first use (so that tests can set rights and the
    // own level before the channel menu is made).
    SceneAudienceWidget& panel()
    {
        if (!m_panel) {
            m_window = std::make_unique<QWidget>();
            m_window->resize(400, 600);
            auto* middle = new QWidget(m_window.get());
            auto* inner = new QWidget(middle);
            m_panel = new SceneAudienceWidget(inner);
            for (QWidget* widget : {middle, inner, static_cast<QWidget*>(m_panel)}) {
                widget->resize(m_window->size());
            }
        }
        return *m_panel;
    }
    QWidget& window()
    {
        panel();
        return *m_window;
    }

    template <typename T> T* child(const char* name)
    {
        return panel().findChild<T*>(QString::fromLatin1(name));
    }
    LumoListWidget* audienceList() { return child<LumoListWidget>("m_sceneAudineListWidget"); }
    LumoListWidget* managerList() { return child<LumoListWidget>("m_adminListWidget"); }
    LumoListWidget* popupList()
    {
        return SceneAudienceWidgetTestAccess::GetSerFilterUserListWidget(panel())->GetSerUserListWidget();
    }

    static SHOW_USER_INFO record(const UserSpec& spec)
    {
        SHOW_USER_INFO user;
        user.m_nUserID = spec.id;
        user.m_nVipLevel = spec.vip;
        user.m_strNickName = spec.nick;
        user.m_nLumonum = spec.number;
        user.m_nVestLevel = spec.level;
        user.m_nTalkType = spec.talk;
        user.m_nSex = 1;
        return user;
    }

    // Stores users as the data manager files them: VIP users in the VIP
    // list (kept by level, highest first), the others in the map.
    void addUsers(const std::vector<UserSpec>& specs)
    {
        QMutexLocker locker(&manager().m_onlineUserMutex);
        for (const UserSpec& spec : specs) {
            const SHOW_USER_INFO user = record(spec);
            if (spec.vip != 0) {
                auto& list = manager().m_ChannelUserList;
                int at = 0;
                while (at < list.size() && list.at(at).m_nVipLevel >= spec.vip) {
                    ++at;
                }
                list.insert(at, user);
            } else {
                manager().m_userInfoMap.insert(spec.id, user);
            }
        }
    }

    void removeUser(qint64 id)
    {
        QMutexLocker locker(&manager().m_onlineUserMutex);
        manager().m_userInfoMap.remove(id);
        auto& list = manager().m_ChannelUserList;
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).m_nUserID == id) {
                list.removeAt(i);
                break;
            }
        }
    }

    // The size of the last page of users the data manager stored.
    void setLastPageSize(int count)
    {
        QMutexLocker locker(&manager().m_onlineUserMutex);
        manager().m_nOnlineUserChanged = count;
    }

    // A page of users was stored (as the data manager announces it).
    void announcePage(int index)
    {
        panel();
        DataIntActGlobalSignal::instance()->UpDataUI_GetOnlineUserInfo(index);
    }

    // The user ids of a list's rows, top to bottom (row data role -1).
    static std::vector<qint64> rowIds(LumoListWidget* list)
    {
        std::vector<qint64> ids;
        for (int row = 0; row < list->count(); ++row) {
            ids.push_back(list->item(row)->data(LumoListWidget::dataRole(-1)).toLongLong());
        }
        return ids;
    }
    // The ids the rows carry themselves (SetItemDate).
    static std::vector<qint64> rowDates(LumoListWidget* list)
    {
        std::vector<qint64> ids;
        for (int row = 0; row < list->count(); ++row) {
            ids.push_back(list->GetItemWidget(row)->GetItemDate());
        }
        return ids;
    }
    static UserInfoItemWidget* rowAt(LumoListWidget* list, int row)
    {
        return qobject_cast<UserInfoItemWidget*>(list->GetItemWidget(row));
    }

private:
    std::unique_ptr<QWidget> m_window;
    SceneAudienceWidget* m_panel = nullptr;
};

// The picture paths and texts of a row's labels, in order ("" for a
// picture label without a picture; texts prefixed with "text:").
inline std::vector<QString> rowContents(UserInfoItemWidget* row)
{
    std::vector<QString> contents;
    for (int i = 0; QWidget* widget = row->GetLabel(i); ++i) {
        auto* label = qobject_cast<LumoLabelTip*>(widget);
        if (!label) {
            continue;
        }
        if (label->LabelType() == 1) {
            contents.push_back(label->property(UserInfoItemWidget::kPictureProperty).toString());
        } else {
            contents.push_back(QStringLiteral("text:") + label->text());
        }
    }
    return contents;
}

} // namespace audiencetest
