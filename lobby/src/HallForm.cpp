#include "HallForm.h"

#include "HallPages.h"
#include "LumoPushButtonEx.h"
#include "Show.h"
#include "ShowToolBarWidget.h"
#include "TitleParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const char* const kSliderSheet =
    "QSlider::groove:vertical{border:0px solid "
    "#bbb;background:transparent;width:20px;border-radius:0px;}\n"
    "QSlider::sub-page:vertical{background:#e1ecf0;border:0px solid "
    "#777;width:12px;margin-left:7px;margin-right:7px;border-radius:0px;}\n"
    "QSlider::add-page:vertical{background:#73cefd;border:0px solid "
    "#777;height:12px;margin-left:7px;margin-right:7px;border-radius:0px;}\n"
    "QSlider::handle:vertical{background:#ffffff;border:1px solid "
    "#777;height:12px;margin-left:3px;margin-right:3px;border-radius:4px;}\n"
    "QSlider::handle:vertical:hover{background:#ffffff;border:1px solid "
    "#40c625;border-radius:4px;}\n"
    "QSlider::sub-page:vertical:disabled{background:#bbb;border-color:#999;}\n"
    "QSlider::add-page:vertical:disabled{background:#eee;border-color:#999;}\n"
    "QSlider::handle:vertical:disabled{background:#eee;border:1px solid #aaa;border-radius:4px;}";

template <typename Layout>
Layout* layout(const char* name, int spacing, QMargins margins = {-1, -1, -1, -1})
{
    auto* result = new Layout();
    result->setObjectName(QLatin1String(name));
    result->setSpacing(spacing);
    // -1 keeps the style's default for that side.
    const QMargins current = result->contentsMargins();
    result->setContentsMargins(margins.left() < 0 ? current.left() : margins.left(),
                               margins.top() < 0 ? current.top() : margins.top(),
                               margins.right() < 0 ? current.right() : margins.right(),
                               margins.bottom() < 0 ? current.bottom() : margins.bottom());
    return result;
}

template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QSpacerItem* expanding()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

void fill(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

void HallForm::setupUi(QWidget* window)
{
    window->setObjectName(QStringLiteral("HallClass"));
    window->resize(1194, 720);
    window->setMinimumSize(1194, 720);
    window->setMouseTracking(true);
    window->setAcceptDrops(true);
    window->setStyleSheet(QLatin1String(kSliderSheet));

    auto* verticalLayout_2 = layout<QVBoxLayout>("verticalLayout_2", 0, {0, 0, 0, 0});
    window->setLayout(verticalLayout_2);
    auto* m_mainVerLayout = layout<QVBoxLayout>("m_mainVerLayout", 0);
    verticalLayout_2->addLayout(m_mainVerLayout);

    // Title bar.
    auto* m_topCapHorLayout = layout<QHBoxLayout>("m_topCapHorLayout", 6, {-1, 0, -1, -1});
    m_titleWidget = named(new TitleWidget(window), "m_titleWidget");
    m_titleWidget->setAcceptDrops(true);
    auto* horizontalLayout_14 = layout<QHBoxLayout>("horizontalLayout_14", 6, {11, 11, 11, 11});
    m_titleWidget->setLayout(horizontalLayout_14);
    m_titleHorLayout = layout<QHBoxLayout>("m_titleHorLayout", 14, {10, 9, 8, 9});
    horizontalLayout_14->addLayout(m_titleHorLayout);
    m_capPicLabel = named(new QLabel(m_titleWidget), "m_capPicLabel");
    m_capPicLabel->setMouseTracking(true);
    m_capPicLabel->setPixmap(QPixmap(QStringLiteral(":/Hall/pic_logo")));
    m_titleHorLayout->addWidget(m_capPicLabel);
    m_retBackBtn = named(new LumoPushButtonEx(m_titleWidget), "m_retBackBtn");
    m_retBackBtn->setIconSize(QSize(22, 22));
    m_retBackBtn->setToolTip(QStringLiteral("返回大厅"));
    m_titleHorLayout->addWidget(m_retBackBtn);
    m_titleHorLayout->addItem(expanding());
    widget = named(new QWidget(m_titleWidget), "widget");
    widget->setMinimumWidth(20);
    widget->setLayout(layout<QHBoxLayout>("horizontalLayout_5", 0, {0, 0, 0, 0}));
    m_titleHorLayout->addWidget(widget);
    label_2 = named(new QLabel(m_titleWidget), "label_2");
    label = named(new QLabel(m_titleWidget), "label");
    for (QLabel* line : {label_2, label}) {
        line->setPixmap(QPixmap(QStringLiteral(":/Hall/pic_line")));
        m_titleHorLayout->addWidget(line);
    }
    auto* horizontalLayout_4 = layout<QHBoxLayout>("horizontalLayout_4", 17, {17, -1, 5, -1});
    m_gameBtn = named(new LumoPushButtonEx(m_titleWidget), "m_gameBtn");
    m_gameBtn->setToolTip(QStringLiteral("Lumo游戏"));
    m_moreBtn = named(new LumoMoreToolButton(m_titleWidget), "m_moreBtn");
    m_moreBtn->setToolTip(QStringLiteral("更多设置"));
    m_recentBtn = named(new LumoPushButtonEx(m_titleWidget), "m_recentBtn");
    m_recentBtn->setToolTip(QStringLiteral("最近浏览"));
    horizontalLayout_4->addWidget(m_gameBtn);
    horizontalLayout_4->addWidget(m_moreBtn);
    horizontalLayout_4->addWidget(m_recentBtn);
    m_titleHorLayout->addLayout(horizontalLayout_4);
    m_sepLab = named(new QLabel(m_titleWidget), "m_sepLab");
    m_titleHorLayout->addWidget(m_sepLab);
    m_minBtn = named(new LumoPushButtonEx(m_titleWidget), "m_minBtn");
    m_minBtn->setToolTip(QStringLiteral("最小化"));
    m_maxBtn = named(new LumoPushButtonEx(m_titleWidget), "m_maxBtn");
    m_maxBtn->setToolTip(QStringLiteral("最大化"));
    m_closeBtn = named(new LumoPushButtonEx(m_titleWidget), "m_closeBtn");
    m_closeBtn->setToolTip(QStringLiteral("关闭"));
    for (LumoPushButtonEx* button : {m_minBtn, m_maxBtn, m_closeBtn})
        m_titleHorLayout->addWidget(button);
    m_topCapHorLayout->addWidget(m_titleWidget);
    m_mainVerLayout->addLayout(m_topCapHorLayout);

    // Category bar.
    auto* m_classHorLayout = layout<QHBoxLayout>("m_classHorLayout", 0, {1, -1, 1, -1});
    m_classWidget = named(new QWidget(window), "m_classWidget");
    m_classWidget->setAcceptDrops(true);
    fill(m_classWidget, QColor(255, 255, 255));
    auto* verticalLayout_3 = layout<QVBoxLayout>("verticalLayout_3", 0, {0, 0, 0, 0});
    m_classWidget->setLayout(verticalLayout_3);
    auto* m_claMainVerLayout = layout<QVBoxLayout>("m_claMainVerLayout", 0);
    verticalLayout_3->addLayout(m_claMainVerLayout);
    auto* horizontalLayout_3 = layout<QHBoxLayout>("horizontalLayout_3", 33, {110, 8, 0, 8});
    m_claMainVerLayout->addLayout(horizontalLayout_3);
    horizontalLayout_3->addItem(expanding());
    const struct
    {
        LumoPushButtonEx** button;
        const char* name;
        const char* text;
    } classButtons[] = {
        {&m_hotBtn, "m_hotBtn", "热门推荐"},
        {&m_firstClassBtn, "m_firstClassBtn", "娱乐表演"},
        {&m_secondClassBtn, "m_secondClassBtn", "动听电台"},
        {&m_thirdClassBtn, "m_thirdClassBtn", "官方活动"},
        {&m_fourClassBtn, "m_fourClassBtn", "Lumo会员"},
        {&m_fiveClassBtn, "m_fiveClassBtn", "我的Lumo"},
    };
    for (const auto& entry : classButtons) {
        *entry.button = named(new LumoPushButtonEx(m_classWidget), entry.name);
        (*entry.button)->setFixedSize(100, 32);
        (*entry.button)->setText(QString::fromUtf8(entry.text));
        horizontalLayout_3->addWidget(*entry.button);
    }
    horizontalLayout_3->addItem(expanding());
    m_refreshBtn = named(new LumoPushButtonEx(m_classWidget), "m_refreshBtn");
    m_refreshBtn->setFixedSize(100, 32);
    m_refreshBtn->setText(QStringLiteral("刷新"));
    horizontalLayout_3->addWidget(m_refreshBtn);
    m_classHorLayout->addWidget(m_classWidget);
    m_mainVerLayout->addLayout(m_classHorLayout);

    auto* horizontalLayout_2 = layout<QHBoxLayout>("horizontalLayout_2", 6, {-1, 0, -1, 0});
    m_RedLineWidget = named(new QWidget(window), "m_RedLineWidget");
    m_RedLineWidget->setMinimumHeight(1);
    fill(m_RedLineWidget, QColor(234, 83, 14));
    horizontalLayout_2->addWidget(m_RedLineWidget);
    m_mainVerLayout->addLayout(horizontalLayout_2);

    // Sub-category bar.
    auto* horizontalLayout = layout<QHBoxLayout>("horizontalLayout", 6, {1, 0, 1, -1});
    m_subClassWidget = named(new QWidget(window), "m_subClassWidget");
    m_subClassWidget->setMinimumHeight(28);
    fill(m_subClassWidget, QColor(235, 239, 240));
    auto* horizontalLayout_18 = layout<QHBoxLayout>("horizontalLayout_18", 6, {11, 11, 11, 11});
    m_subClassWidget->setLayout(horizontalLayout_18);
    auto* horizontalLayout_17 = layout<QHBoxLayout>("horizontalLayout_17", 6, {110, -1, 110, -1});
    horizontalLayout_18->addLayout(horizontalLayout_17);
    m_entertainWidget = named(new QWidget(m_subClassWidget), "m_entertainWidget");
    horizontalLayout_17->addWidget(m_entertainWidget);
    auto* horizontalLayout_23 = layout<QHBoxLayout>("horizontalLayout_23", 6, {11, 11, 11, 11});
    m_entertainWidget->setLayout(horizontalLayout_23);
    auto* horizontalLayout_21 = layout<QHBoxLayout>("horizontalLayout_21", 10);
    horizontalLayout_23->addLayout(horizontalLayout_21);
    horizontalLayout_21->addItem(expanding());
    const char* const labelTexts[8] = {"全部", "美女", "好声音", "劲爆",
                                       "搞笑", "...",  "...",    "..."};
    for (int i = 0; i < 8; ++i) {
        m_first_LabelTip[i] = new SubClassLabel(m_entertainWidget);
        m_first_LabelTip[i]->setObjectName(QStringLiteral("m_first_LabelTip_%1").arg(i + 1));
        m_first_LabelTip[i]->setText(QString::fromUtf8(labelTexts[i]));
        horizontalLayout_21->addWidget(m_first_LabelTip[i]);
        if (i < 7) {
            glabel1[i] = new QLabel(m_entertainWidget);
            glabel1[i]->setObjectName(QStringLiteral("glabel1_%1").arg(i + 1));
            glabel1[i]->setPixmap(QPixmap(QStringLiteral(":/Hall/pic_line")));
            horizontalLayout_21->addWidget(glabel1[i]);
        }
    }
    horizontalLayout_21->addItem(expanding());
    horizontalLayout->addWidget(m_subClassWidget);
    m_mainVerLayout->addLayout(horizontalLayout);

    // Pages and the room tool bar.
    auto* m_clientHorLayout = layout<QHBoxLayout>("m_clientHorLayout", 0, {0, -1, -1, 0});
    auto* verticalLayout_5 = layout<QVBoxLayout>("verticalLayout_5", 0, {0, 0, -1, -1});
    m_clientHorLayout->addLayout(verticalLayout_5);
    m_mainStackedWidget = named(new QStackedWidget(window), "m_mainStackedWidget");
    m_mainStackedWidget->setMinimumSize(0, 0);
    m_mainStackedWidget->setLineWidth(0);
    m_hallPage = named(new QWidget(), "m_hallPage");
    m_hallPage->setMinimumSize(0, 0);
    m_hallPage->setMaximumSize(16777215, 16777215);
    auto* verticalLayout_4 = layout<QVBoxLayout>("verticalLayout_4", 6, {1, 0, 1, 1});
    m_hallPage->setLayout(verticalLayout_4);
    auto* verticalLayout = layout<QVBoxLayout>("verticalLayout", 6);
    verticalLayout_4->addLayout(verticalLayout);
    m_hallWebView = named(new QHallWebView(m_hallPage), "m_hallWebView");
    m_hallWebView->setLayoutDirection(Qt::LeftToRight);
    verticalLayout->addWidget(m_hallWebView);
    m_mainStackedWidget->addWidget(m_hallPage);
    m_showPage = named(new Show(nullptr, Qt::WindowFlags()), "m_showPage");
    m_mainStackedWidget->addWidget(m_showPage);
    m_dirBropage = named(new QWidget(), "m_dirBropage");
    auto* horizontalLayout_10 = layout<QHBoxLayout>("horizontalLayout_10", 6, {11, 11, 11, 11});
    m_dirBropage->setLayout(horizontalLayout_10);
    auto* horizontalLayout_9 = layout<QHBoxLayout>("horizontalLayout_9", 6);
    horizontalLayout_10->addLayout(horizontalLayout_9);
    m_dirBrowidget = named(new QWidget(m_dirBropage), "m_dirBrowidget");
    horizontalLayout_9->addWidget(m_dirBrowidget);
    m_mainStackedWidget->addWidget(m_dirBropage);
    m_waitWidget = named(new QWaitWidget(nullptr), "m_waitWidget");
    m_mainStackedWidget->addWidget(m_waitWidget);
    verticalLayout_5->addWidget(m_mainStackedWidget);
    m_showToolbarwidget1 = named(new ShowToolBarWidget(window), "m_showToolbarwidget1");
    m_showToolbarwidget1->setMinimumSize(20, 40);
    verticalLayout_5->addWidget(m_showToolbarwidget1);
    m_mainVerLayout->addLayout(m_clientHorLayout);

    window->setWindowTitle(QStringLiteral("Lumo直播"));
    m_mainStackedWidget->setCurrentIndex(3);
}
