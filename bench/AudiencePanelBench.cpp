// The audience panel against a bare list in the same run.
//
// Fill: a room of 1,000 and of 10,000 users arrives in parts of 50 (the data
// manager files each part, the panel places its rows and the event loop lays
// them out) against a bare QListView with a QStandardItemModel taking the
// same rows (name and id) part by part. Search: one keystroke in a room of
// 10,000 (the panel's SearchUser and the popup it shows) against a
// QSortFilterProxyModel over the same users filtering on the same keys
// (nickname initials and public number).
//
// Each case runs several times (the bare fill of 10,000 three times, the
// others five); the medians give the ratios:
//   ratio audience-fill-10000/bare-fill-10000  (target <= 3)
//   ratio audience-fill-10000/audience-fill-1000  (target <= 11)
//   ratio audience-search-10000/bare-search-10000  (target <= 3)
//
//     bench_audience_panel [--benchmark_min_time=0.2]

#include "DataIntActGlobalSignal.h"
#include "HttpDownLoadMgr.h"
#include "LumoListWidget.h"
#include "OnlineUserArrivals.h"
#include "SceneAudienceWidget.h"
#include "ShowDataManager.h"

#include <QApplication>
#include <QDir>
#include <QListView>
#include <QMutexLocker>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr quint64 kChannelId = 880001;
constexpr int kPartSize = 50;
const QSize kWindowSize(300, 600);
// A keystroke while typing a number: a few dozen matches in 10,000 users.
const char* const kPattern = "123";

// One pass of a running event loop: the posted events, and the objects
// deleted later (processEvents alone leaves those alive, and a search's
// cleared rows would pile up in the event queue that every post scans).
void runEventLoopPass()
{
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

SHOW_USER_INFO user(int i)
{
    SHOW_USER_INFO record;
    record.m_nUserID = 100000 + i;
    record.m_nLumonum = 5000000 + i;
    record.m_strNickName = QStringLiteral("viewer%1").arg(i);
    record.m_nVipLevel = i % 10 < 3 ? 1 + i % 5 : 0;
    record.m_nVestLevel = i % 20 == 0 ? 3 : 1;
    record.m_nSex = i % 2;
    record.m_nPlatformType = i % 7;
    record.m_nLevel = i * 7;
    record.m_nNobleLevel = i % 5 == 0 ? 1 + i % 7 : 0;
    record.m_nAnchorLevel = i % 30;
    return record;
}

// Files a part as the data manager's answer handler does.
void filePart(ShowDataManager* data, int first, int count)
{
    QMutexLocker locker(&data->m_onlineUserMutex);
    for (int i = first; i < first + count; ++i) {
        const SHOW_USER_INFO record = user(i);
        if (record.m_nVipLevel != 0) {
            auto& list = data->m_ChannelUserList;
            const auto at = std::upper_bound(
                list.cbegin(), list.cend(), record,
                [](const SHOW_USER_INFO& a, const SHOW_USER_INFO& b) {
                    return a.m_nVipLevel > b.m_nVipLevel;
                });
            list.insert(static_cast<int>(at - list.cbegin()), record);
        } else {
            data->m_userInfoMap.insert(record.m_nUserID, record);
            datahub::onlineUserArrivals().append(record.m_nUserID);
        }
    }
    // No further part is asked for: the benchmark hands the parts itself.
    data->m_nOnlineUserChanged = 0;
}

void resetRoom(ShowDataManager* data)
{
    data->ResetShowDate();
    data->setCurrentChannelId(kChannelId);
    QMutexLocker locker(&data->m_onlineUserMutex);
    data->m_userInfoMap.clear();
    data->m_ChannelUserList.clear();
    datahub::onlineUserArrivals().clear();
}

// The panel three levels deep in a shown window, as the room window holds it.
struct PanelWindow
{
    PanelWindow()
    {
        window.resize(kWindowSize);
        auto* middle = new QWidget(&window);
        auto* inner = new QWidget(middle);
        panel = new SceneAudienceWidget(inner);
        for (QWidget* widget : {middle, inner, static_cast<QWidget*>(panel)}) {
            widget->resize(kWindowSize);
        }
        window.show();
        QApplication::processEvents();
    }
    QWidget window;
    SceneAudienceWidget* panel = nullptr;
};

void fillPanel(benchmark::State& state, PanelWindow& shown, int users)
{
    ShowDataManager* data = ShowDataManager::instance();
    for (int first = 0, index = 0; first < users; first += kPartSize, ++index) {
        state.PauseTiming();
        filePart(data, first, std::min(kPartSize, users - first));
        state.ResumeTiming();
        shown.panel->slot_UpdateOnlineUserInfo(index);
        QApplication::processEvents();
    }
}

void BM_AudienceFill(benchmark::State& state)
{
    const int users = static_cast<int>(state.range(0));
    ShowDataManager* data = ShowDataManager::instance();
    for (auto _ : state) {
        state.PauseTiming();
        resetRoom(data);
        auto shown = std::make_unique<PanelWindow>();
        state.ResumeTiming();
        fillPanel(state, *shown, users);
        state.PauseTiming();
        auto* list = shown->panel->findChild<LumoListWidget*>(QStringLiteral("m_sceneAudineListWidget"));
        if (!list || list->count() != users) {
            state.SkipWithError("the panel did not list every user");
        }
        shown.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * users);
}

void BM_BareFill(benchmark::State& state)
{
    const int users = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<QWidget>();
        window->resize(kWindowSize);
        auto* view = new QListView(window.get());
        view->resize(kWindowSize);
        auto* model = new QStandardItemModel(view);
        view->setModel(model);
        window->show();
        QApplication::processEvents();
        state.ResumeTiming();
        for (int first = 0; first < users; first += kPartSize) {
            state.PauseTiming();
            std::vector<SHOW_USER_INFO> part;
            for (int i = first; i < std::min(first + kPartSize, users); ++i) {
                part.push_back(user(i));
            }
            state.ResumeTiming();
            for (const SHOW_USER_INFO& record : part) {
                auto* item = new QStandardItem(record.m_strNickName); // the model takes it
                item->setData(record.m_nUserID, Qt::UserRole);
                model->appendRow(item);
            }
            QApplication::processEvents();
        }
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * users);
}

void BM_AudienceSearch(benchmark::State& state)
{
    const int users = static_cast<int>(state.range(0));
    ShowDataManager* data = ShowDataManager::instance();
    resetRoom(data);
    PanelWindow shown;
    for (int first = 0, index = 0; first < users; first += kPartSize, ++index) {
        filePart(data, first, std::min(kPartSize, users - first));
        shown.panel->slot_UpdateOnlineUserInfo(index);
    }
    runEventLoopPass();
    shown.panel->SearchUser(""); // the keys of every user are made once
    runEventLoopPass();
    shown.panel->SearchUser(kPattern); // the rows of everyone go
    runEventLoopPass();
    for (auto _ : state) {
        shown.panel->SearchUser(kPattern);
        runEventLoopPass();
    }
    if (shown.panel->GetSearchMatches().isEmpty()) {
        state.SkipWithError("the search found nobody");
    }
    state.counters["matches"] = shown.panel->GetSearchMatches().size();
}

// The bare filter: the same keys, compared the same way.
class KeyFilter : public QSortFilterProxyModel
{
public:
    void setPattern(const QByteArray& pattern)
    {
        m_pattern = pattern;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        return index.data(Qt::UserRole).toByteArray().contains(m_pattern) ||
               index.data(Qt::UserRole + 1).toByteArray().contains(m_pattern);
    }

private:
    QByteArray m_pattern;
};

void BM_BareSearch(benchmark::State& state)
{
    const int users = static_cast<int>(state.range(0));
    QWidget window;
    window.resize(kWindowSize);
    auto* view = new QListView(&window);
    view->resize(kWindowSize);
    auto* model = new QStandardItemModel(view);
    for (int i = 0; i < users; ++i) {
        const SHOW_USER_INFO record = user(i);
        auto* item = new QStandardItem(record.m_strNickName); // the model takes it
        item->setData(record.m_strNickName.toLatin1(), Qt::UserRole);
        item->setData(QByteArray::number(record.m_nLumonum), Qt::UserRole + 1);
        model->appendRow(item);
    }
    auto* filter = new KeyFilter;
    filter->setParent(view);
    filter->setSourceModel(model);
    view->setModel(filter);
    window.show();
    runEventLoopPass();
    for (auto _ : state) {
        filter->setPattern(QByteArray());
        filter->setPattern(kPattern);
        runEventLoopPass();
    }
    state.counters["matches"] = filter->rowCount();
}

BENCHMARK(BM_AudienceFill)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_BareFill)->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(5);
// The bare list lays every row out again for each part, so its fill grows
// with the square of the room: at 10,000 one run takes seconds, and three
// keep the whole benchmark within a minute.
BENCHMARK(BM_BareFill)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_AudienceSearch)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_BareSearch)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Collects the CPU time per iteration of every repetition, by name and size.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
                m_times[run.run_name.function_name + "/" + run.run_name.args].push_back(
                    run.GetAdjustedCPUTime());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double median(const std::string& name) const
    {
        const auto it = m_times.find(name);
        if (it == m_times.end() || it->second.empty()) {
            return 0.0;
        }
        std::vector<double> values = it->second;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> m_times;
};

void printRatio(const char* what, double numerator, double denominator, double limit)
{
    if (numerator > 0 && denominator > 0) {
        std::printf("ratio %s %.2f (target <= %g)\n", what, numerator / denominator, limit);
    } else {
        std::printf("ratio %s missing (target <= %g)\n", what, limit);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    // The panel writes its topic logs under "./log": keep them out of the
    // folder the benchmark was started in.
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());

    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double fill1k = reporter.median("BM_AudienceFill/1000");
    const double fill10k = reporter.median("BM_AudienceFill/10000");
    const double bare10k = reporter.median("BM_BareFill/10000");
    std::printf("audience fill: %.1f ms at 1,000, %.1f ms at 10,000; bare list %.1f ms at "
                "10,000; search keystroke %.2f ms, bare filter %.2f ms\n",
                fill1k, fill10k, bare10k, reporter.median("BM_AudienceSearch/10000"),
                reporter.median("BM_BareSearch/10000"));
    printRatio("audience-fill-10000/bare-fill-10000", fill10k, bare10k, 3);
    printRatio("audience-fill-10000/audience-fill-1000", fill10k, fill1k, 11);
    printRatio("audience-search-10000/bare-search-10000", reporter.median("BM_AudienceSearch/10000"),
               reporter.median("BM_BareSearch/10000"), 3);
    ShowDataManager::release();
    DataIntActGlobalSignal::release();
    return 0;
}
