// The lobby window: the category bar and the room-list pages.
//
// The category list is filled by the data layer's web thread; the lobby reads
// it (and writes the remembered sub-category back) on the GUI thread under
// the lock that guards what web replies write.

#include "Hall.h"
#include "HallForm.h"
#include "HttpReqAndRes.h"
#include "LobbyPages.h"
#include "LumoLabelTip.h"
#include "LumoPushButtonEx.h"
#include "PlainText.h"
#include "ShowDataManager.h"
#include "TitleParts.h"

#include <QLabel>
#include <QMutexLocker>

namespace {

const QColor kActiveFont(245, 148, 55);
const QColor kSelectedFont(255, 255, 255);
const QColor kSubHighlight(246, 86, 60);
const QColor kSubNormal(102, 102, 102);
const QString kNavPush = QStringLiteral(":/Hall/but_navigation_push");
const QString kNavNor = QStringLiteral(":/Hall/but_navigation_nor");
// The widest a sub-category's name may be in the strip under the tabs:
// seven of them and "全部" fit between its margins.
constexpr int kMaxSubClassWidth = 90;

QList<PROGRAM_CLASS_INFO> classList()
{
    QMutexLocker locker(HttpReqAndRes::replyDataMutex());
    return ShowDataManager::instance()->m_programClassList;
}

void setBackground(LumoPushButtonEx* button, const QString& picture)
{
    button->setNorPic(picture);
    button->setEntPic(picture);
    button->setPrePic(picture);
}

// Stores the remembered sub-category of list entry `index`, when the entry is
// still there.
void remember(int index, const QString& name, int value)
{
    QMutexLocker locker(HttpReqAndRes::replyDataMutex());
    QList<PROGRAM_CLASS_INFO>& list = ShowDataManager::instance()->m_programClassList;
    if (index >= 0 && index < list.size() && list[index].m_strName == name)
        list[index].m_nClassValue = value;
}

} // namespace

LumoPushButtonEx* Hall::MainClassButton(int index) const
{
    switch (index) {
    case 1:
        return ui->m_firstClassBtn;
    case 2:
        return ui->m_secondClassBtn;
    case 3:
        return ui->m_thirdClassBtn;
    case 4:
        return ui->m_fourClassBtn;
    case 5:
        return ui->m_fiveClassBtn;
    default:
        return nullptr;
    }
}

LumoLabelTip* Hall::SubClassLabel(int label) const
{
    return label >= 1 && label <= 8 ? ui->m_first_LabelTip[label - 1] : nullptr;
}

void Hall::InitClassBar()
{
    LumoPushButtonEx* hot = ui->m_hotBtn;
    setBackground(hot, kNavPush);
    hot->SetActiveFontColor(kActiveFont);
    hot->SetSelectedFontColor(kSelectedFont);
    hot->SetIcon(true, QStringLiteral(":/Hall/but_hot_push"), QPoint(3, 6));
    hot->SetText(true, QStringLiteral("热门推荐"), QPoint(32, 22));
    hot->SetFontSize(16, false);
    hot->SetSelectedState(true);
    m_preClassBtn = hot;

    for (int k = 1; k <= 5; ++k) {
        LumoPushButtonEx* button = MainClassButton(k);
        setBackground(button, kNavNor);
        button->SetActiveFontColor(kActiveFont);
        button->SetSelectedFontColor(kSelectedFont);
        button->SetFontSize(16, false);
        button->hide();
    }
    LumoPushButtonEx* refresh = ui->m_refreshBtn;
    setBackground(refresh, kNavNor);
    refresh->SetActiveFontColor(kActiveFont);
    refresh->SetIcon(true, QStringLiteral(":/Hall/but_refresh_nor"), QPoint(4, 6));
    refresh->SetText(true, QStringLiteral("刷新"), QPoint(34, 21));
    refresh->SetFontSize(14, false);

    hot->SetStyleSheet(QStringLiteral(":/qss/hallqss"));
    for (int k = 1; k <= 5; ++k)
        MainClassButton(k)->SetStyleSheet(QStringLiteral(":/qss/hallqss"));
    refresh->SetStyleSheet(QStringLiteral(":/qss/hallqss"));

    ui->m_subClassWidget->hide();
    for (int label = 1; label <= 8; ++label)
        SubClassLabel(label)->hide();
    for (QLabel* separator : ui->glabel1)
        separator->hide();
}

void Hall::InitMainClassBar()
{
    const QList<PROGRAM_CLASS_INFO> list = classList();
    for (int i = 0; i < list.size() && i < 5; ++i) {
        LumoPushButtonEx* button = MainClassButton(i + 1);
        button->SetIcon(true, list[i].m_strNorPicPath, QPoint(3, 6));
        button->SetText(true, list[i].m_strName, QPoint(32, 22));
        // A name longer than the tab ends with "…"; its tool tip shows it whole.
        button->setToolTip(button->ShownText() != list[i].m_strName
                               ? PlainText::toolTip(list[i].m_strName)
                               : QString());
        button->show();
    }
}

void Hall::UpdateClass()
{
    InitMainClassBar();
}

void Hall::ChooseClassButton(LumoPushButtonEx* button)
{
    DrawClassButton(button, true);
    m_curClassBtn = button;
    m_classBtnUnlit = false;
    if (m_preClassBtn && m_preClassBtn != button) {
        SetPreBtnState();
        m_preClassBtn = button;
    }
}

void Hall::SetPreBtnState()
{
    if (!m_preClassBtn)
        return;
    DrawClassButton(m_preClassBtn, false);
}

void Hall::DrawClassButton(LumoPushButtonEx* button, bool selected)
{
    if (selected) {
        setBackground(button, kNavPush);
        if (button == ui->m_hotBtn)
            button->SetIcon(true, QStringLiteral(":/Hall/but_hot_push"), QPoint(8, 6));
    } else {
        setBackground(button, kNavNor);
        if (button == ui->m_hotBtn) {
            button->SetIcon(true, QStringLiteral(":/Hall/but_hot_nor"), QPoint(8, 6));
        } else {
            for (const PROGRAM_CLASS_INFO& entry : classList()) {
                if (entry.m_strName == button->GetText())
                    button->SetIcon(true, entry.m_strNorPicPath, QPoint(8, 6));
            }
        }
    }
    button->SetSelectedState(selected);
    button->update();
}

void Hall::HotRecomm()
{
    ChooseClassButton(ui->m_hotBtn);
    ui->m_subClassWidget->hide();
    LoadPage(LobbyPages::roomListStartPage());
}

void Hall::MainClassClick(int index)
{
    LumoPushButtonEx* button = MainClassButton(index);
    ChooseClassButton(button);
    const QList<PROGRAM_CLASS_INFO> list = classList();
    // Entries before the button's own entry are not looked at; from it on
    // every entry of the button's name is handled (the last one wins).
    for (int position = index - 1; position < list.size(); ++position) {
        const PROGRAM_CLASS_INFO& entry = list[position];
        if (entry.m_strName != m_curClassBtn->GetText())
            continue;
        button->SetIcon(true, entry.m_strSelPicPath, QPoint(8, 6));
        // The server's flag decides the strip: a category flagged with
        // sub-categories shows it, with "全部" alone when it was given none.
        if (entry.m_bSelected) {
            LumoLabelTip* all = SubClassLabel(1);
            all->setText(QStringLiteral("全部"));
            all->show();
            SetSubClassInfo(entry.m_listSubClass);
            ui->m_subClassWidget->show();
            SetSubClassSelClr(entry.m_nClassValue);
            if (entry.m_nClassValue == 0) {
                LoadPage(LobbyPages::categoryPage(entry.m_strUrl, false, 0));
            } else {
                int count = 1;
                for (const PROGRAM_CLASS_INFO& sub : entry.m_listSubClass) {
                    if (count == entry.m_nClassValue)
                        LoadPage(LobbyPages::categoryPage(sub.m_strUrl, false, 0));
                    ++count;
                }
            }
        } else {
            ui->m_subClassWidget->hide();
            const bool withUser = button == ui->m_fourClassBtn || button == ui->m_fiveClassBtn;
            LoadPage(LobbyPages::categoryPage(entry.m_strUrl, withUser,
                                              ShowDataManager::instance()->currentUserId()));
        }
    }
}

void Hall::FirstClassClick()
{
    MainClassClick(1);
}
void Hall::SecondClassClick()
{
    MainClassClick(2);
}
void Hall::ThirdClassClick()
{
    MainClassClick(3);
}
void Hall::FourClassClick()
{
    MainClassClick(4);
}
void Hall::FiveClassClick()
{
    MainClassClick(5);
}

void Hall::SetSubClassInfo(QList<PROGRAM_CLASS_INFO> list)
{
    int counter = 1;
    for (const PROGRAM_CLASS_INFO& entry : list) {
        if (counter > 7)
            break;
        LumoLabelTip* label = SubClassLabel(counter + 1);
        // A name longer than a strip's share ends with "…" (whole in its tool
        // tip), so that all seven stay in the strip; a label stands for its
        // place in the list, not for its text.
        label->ensurePolished();
        const QString shown =
            label->fontMetrics().elidedText(entry.m_strName, Qt::ElideRight, kMaxSubClassWidth);
        label->setText(shown);
        label->setToolTip(shown != entry.m_strName ? PlainText::toolTip(entry.m_strName) : QString());
        label->show();
        ++counter;
    }
    // The labels a category with more sub-categories left behind: they
    // named sub-categories of another category, and clicking one loaded
    // nothing.
    for (; counter <= 7; ++counter) {
        LumoLabelTip* label = SubClassLabel(counter + 1);
        label->clear();
        label->setToolTip(QString());
        label->hide();
    }
}

void Hall::SetSubClassSelClr(int n)
{
    if (m_preSubLabel)
        m_preSubLabel->SetTextColor(kSubNormal);
    if (n >= 0 && n <= 7) {
        m_curSubLabel = SubClassLabel(n + 1);
        m_preSubLabel = m_curSubLabel;
    }
    if (m_curSubLabel)
        m_curSubLabel->SetTextColor(kSubHighlight);
}

void Hall::SubClassClick(int label)
{
    m_curSubLabel = SubClassLabel(label);
    if (m_preSubLabel && m_preSubLabel != m_curSubLabel) {
        m_preSubLabel->SetTextColor(kSubNormal);
        m_preSubLabel = m_curSubLabel;
    }
    if (m_curSubLabel)
        m_curSubLabel->SetTextColor(kSubHighlight);
    if (!m_curClassBtn)
        return;

    const QString current = m_curClassBtn->GetText();
    const QList<PROGRAM_CLASS_INFO> list = classList();
    for (int i = 0; i < list.size(); ++i) {
        const PROGRAM_CLASS_INFO& entry = list[i];
        if (entry.m_strName != current) {
            // "All" also resets the categories passed over before the match.
            if (label == 1)
                remember(i, entry.m_strName, 0);
            continue;
        }
        if (label == 1) {
            LoadPage(LobbyPages::categoryPage(entry.m_strUrl, false, 0));
            remember(i, entry.m_strName, 0);
        } else {
            const int sub = label - 1;
            if (sub <= entry.m_listSubClass.size())
                LoadPage(
                    LobbyPages::categoryPage(entry.m_listSubClass[sub - 1].m_strUrl, false, 0));
            remember(i, entry.m_strName, sub);
        }
        break;
    }
}

void Hall::FirstSubClassClick()
{
    SubClassClick(1);
}
void Hall::SecondSubClassClick()
{
    SubClassClick(2);
}
void Hall::ThirdSubClassClick()
{
    SubClassClick(3);
}
void Hall::FourSubClassClick()
{
    SubClassClick(4);
}
void Hall::FiveSubClassClick()
{
    SubClassClick(5);
}
void Hall::SixSubClassClick()
{
    SubClassClick(6);
}
void Hall::SevenSubClassClick()
{
    SubClassClick(7);
}
void Hall::EightSubClassClick()
{
    SubClassClick(8);
}

void Hall::RefreshPage()
{
    if (!m_curClassBtn)
        return;
    if (m_curClassBtn == ui->m_hotBtn) {
        // Back from search results, the button is the page shown again.
        if (m_classBtnUnlit)
            ChooseClassButton(ui->m_hotBtn);
        LoadPage(LobbyPages::roomListStartPage());
        return;
    }
    for (int k = 1; k <= 5; ++k) {
        if (MainClassButton(k) == m_curClassBtn) {
            MainClassClick(k);
            return;
        }
    }
}

void Hall::SetClassWidgetBgClr(QColor colour)
{
    ui->m_classWidget->setAutoFillBackground(true);
    QPalette palette = ui->m_classWidget->palette();
    palette.setColor(QPalette::Window, colour);
    ui->m_classWidget->setPalette(palette);
}

void Hall::SetSubClsWidgetBgClr(QColor colour)
{
    ui->m_subClassWidget->setAutoFillBackground(true);
    QPalette palette = ui->m_subClassWidget->palette();
    palette.setColor(QPalette::Window, colour);
    ui->m_subClassWidget->setPalette(palette);
}
