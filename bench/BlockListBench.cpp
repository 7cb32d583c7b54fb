#include "app/AppDelegate.h"
#include "content/BlockListViewController.h"
#include "navigation/VarexTabBarController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/JsonReader.h"
#include "platform/foundation/JsonWriter.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/kits/PullToRefreshTable.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "support/ContentServer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

// Budgets: a page-1 load of 25 rows, archived and shown, costs under 2 ms of our own work beyond the HTTP round
// trip (compare BlockListPage1Load with BlockListPage1RoundTrip, medians of an interleaved run); scrolling 1,000
// loaded rows makes no more row views than fit on screen plus one per kind and costs under 50 µs a row; the list
// cache file of 25 rows stays under 16 KB (the cacheBytes counter).

namespace {

using foundation::Value;

Value row(int index, int flag)
{
    foundation::Dictionary row;
    row.set("id", Value(50000 + index));
    row.set("title", Value("第" + std::to_string(index) + "条：公司新产品发布会在上海隆重举行"));
    row.set("block_name", Value("行业动态"));
    row.set("abstract", Value("本次发布会展示了公司最新研发的系列产品，吸引了众多业内人士与媒体到场参观交流，反响热烈。"));
    row.set("imageurl", Value(""));
    row.set("updatetime", Value("2014-3-5 9:07:02"));
    row.set("flag", Value(flag));
    row.set("IsTop", Value(index % 7 == 0 ? 1 : 0));
    row.set("mediastate", Value(index % 4));
    row.set("price", Value("128.00"));
    row.set("discount_price", Value(index % 3 ? "99.00" : "-1"));
    row.set("apps_id", Value(7));
    return Value(std::move(row));
}

std::string pageReply(int rows)
{
    foundation::Array table;
    for (int i = 0; i < rows; ++i)
        table.push_back(row(i, 0));
    foundation::Dictionary summary;
    summary.set("pagecount", Value(rows));
    foundation::Dictionary reply;
    reply.set("Table", Value(std::move(table)));
    reply.set("Table1", Value(foundation::Array { Value(std::move(summary)) }));
    return foundation::toJson(Value(std::move(reply)));
}

// The application launched on a temporary home and bundle, its lists served from the loopback server with
// `rows` rows on page 1 of every block (page size `rows`).
class ListBench {
public:
    explicit ListBench(int rows)
    {
        foundation::RunLoop::adoptCurrentThread();
        foundation::RunLoop::main().reset();
        foundation::RunLoop::main().setClockMode(foundation::ClockMode::Virtual);
        if (!m_server.start())
            std::abort();
        std::string reply = pageReply(rows);
        for (const char* type : { "AppNewBlocks", "AppProductsBlocks" }) {
            m_server.respond("/api.aspx", std::string(type), [reply](const support::ReceivedRequest& request) {
                if (request.queryMap.contains("st"))
                    return support::Reply::json(R"({"Table1":[{"pagecount":"0"}]})");
                return support::Reply::json(reply);
            });
        }
        m_root = std::filesystem::temp_directory_path() / ("portal-listbench-" + std::to_string(std::random_device()()));
        auto bundle = m_root / "bundle";
        std::filesystem::create_directories(bundle);
        std::ofstream(bundle / "strings.xml") << "<resources><string name=\"appsid\">7</string>"
            "<string name=\"serveripaddress\">" << m_server.url("/api.aspx?") << "</string>"
            "<string name=\"phoneipaddress\">" << m_server.url("/phone") << "</string>"
            "<string name=\"producescount\">" << rows << "</string>"
            "<string name=\"probehosta\">probe.test</string><string name=\"probehostb\">probe.test</string></resources>";
        std::ofstream(bundle / "myxml.xml") << "<navigation><item name=\"首页\" type=\"firstpage\" bid=\"100\"/>"
            "<item name=\"新闻\" type=\"news\" bid=\"101\"/><item name=\"产品\" type=\"produces\" bid=\"201\"/></navigation>";
        for (const char* picture : { "xwyj_bj.png", "xw_lxx.png", "wb_zd.png", "mp3.png", "mp4.png", "ppttop.png", "ppt.png",
                 "cpyj_bj.png", "product.png", "tpwjz.png", "back.png", "logo.png", "fh.png" })
            std::filesystem::copy_file(std::filesystem::path(__FILE__).parent_path().parent_path() / "resources" / picture, bundle / picture);
        foundation::Sandbox::setHome(m_root / "home");
        foundation::UserDefaults::resetStandard();
        foundation::Bundle::setMainBundlePath(bundle);
        graphics::Image::setBundleDirectory(bundle.string());
        net::Reachability::setFixedAnswer("probe.test", net::NetworkStatus::ReachableViaWiFi);
        m_app = std::make_shared<AppDelegate>();
        ui::Application::sharedApplication().run(m_app);
        foundation::Thread::waitForIdle(10);
    }
    ~ListBench()
    {
        foundation::Thread::waitForIdle(10);
        m_app.reset();
        ui::Application::sharedApplication().reset();
        foundation::UserDefaults::resetStandard();
        foundation::RunLoop::main().reset();
        net::Reachability::clearFixedAnswers();
        std::error_code error;
        std::filesystem::remove_all(m_root, error);
    }

    // The list of tab `tab`, opened and settled.
    std::shared_ptr<BlockListViewController> open(unsigned tab)
    {
        m_app->varexTabBarCon()->setSelectedIndex(tab);
        foundation::Thread::waitForIdle(10);
        auto navigation = std::get<std::shared_ptr<ui::NavigationController>>(m_app->ctrlArr().at(tab));
        auto list = std::dynamic_pointer_cast<BlockListViewController>(navigation->viewControllers().front());
        list->aTableView()->layoutIfNeeded();
        return list;
    }
    std::string pageOneUrl(const BlockListViewController& list, int rows) const
    {
        return list.URLString() + "&page=1&pagesize=" + std::to_string(rows);
    }

private:
    support::ContentServer m_server;
    std::filesystem::path m_root;
    std::shared_ptr<AppDelegate> m_app;
};

void loopbackSettings(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(300);
}

// The whole page-1 load on the main thread: request, JSON, archive, rows into the list, reload and display.
void BlockListPage1Load(benchmark::State& state)
{
    ListBench bench(25);
    auto list = bench.open(1);
    for (auto _ : state) {
        list->returnCon();
        list->aTableView()->layoutIfNeeded();
        if (list->Stitle().size() != 25)
            state.SkipWithError("page 1 did not load");
    }
    auto cache = foundation::Sandbox::documents() / "plan101.plist";
    state.counters["cacheBytes"] = static_cast<double>(std::filesystem::file_size(cache));
}
BENCHMARK(BlockListPage1Load)->Apply(loopbackSettings);

// The same request's HTTP round trip alone.
void BlockListPage1RoundTrip(benchmark::State& state)
{
    ListBench bench(25);
    auto list = bench.open(1);
    std::string url = bench.pageOneUrl(*list, 25);
    net::HttpClient client;
    for (auto _ : state) {
        auto result = client.get(url);
        if (!result.ok())
            state.SkipWithError("request failed");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BlockListPage1RoundTrip)->Apply(loopbackSettings);

// The parts of that load that are ours, one by one: reading the reply, encoding and writing the list cache (the
// write flushes to disk, so it follows the disk), and taking the rows into the table and showing them.
void BlockListPage1ReplyParse(benchmark::State& state)
{
    std::string reply = pageReply(25);
    for (auto _ : state)
        benchmark::DoNotOptimize(foundation::JsonReader::parse(reply));
}
BENCHMARK(BlockListPage1ReplyParse)->Unit(benchmark::kMicrosecond);

foundation::Dictionary cacheRoots()
{
    foundation::Dictionary roots;
    roots.set("collect101", foundation::JsonReader::parse(pageReply(25)).value_or(Value())["Table"]);
    return roots;
}

void BlockListCacheEncode(benchmark::State& state)
{
    auto roots = cacheRoots();
    for (auto _ : state)
        benchmark::DoNotOptimize(foundation::KeyedArchive::encode(roots));
}
BENCHMARK(BlockListCacheEncode)->Unit(benchmark::kMicrosecond);

void BlockListCacheWrite(benchmark::State& state)
{
    ListBench bench(25);
    auto roots = cacheRoots();
    auto path = foundation::Sandbox::documents() / "plan101.plist";
    for (auto _ : state) {
        if (!foundation::KeyedArchive::write(roots, path))
            state.SkipWithError("cannot write");
    }
}
BENCHMARK(BlockListCacheWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BlockListPage1Show(benchmark::State& state)
{
    ListBench bench(25);
    auto list = bench.open(1);
    list->returnCon();
    auto& table = *list->aTableView();
    for (auto _ : state) {
        table.reloadData();
        table.layoutIfNeeded();
    }
}
BENCHMARK(BlockListPage1Show)->Unit(benchmark::kMicrosecond);

// One pass over 1,000 loaded rows, top to bottom, a row height at a time (arg: tab 1 news, tab 2 products).
void BlockListScroll(benchmark::State& state)
{
    ListBench bench(1000);
    auto list = bench.open(static_cast<unsigned>(state.range(0)));
    list->returnCon();
    auto& table = *list->aTableView();
    table.reloadData();
    table.layoutIfNeeded();
    if (list->Stitle().size() != 1000)
        state.SkipWithError("rows did not load");
    double step = list->configuration().family == BlockFamily::News ? 45 : 87;
    double bottom = table.contentSize().height - table.bounds().height();
    // An untimed pass counts the row views: every one made is on screen right after the step that made it.
    std::set<const ui::TableViewCell*> made;
    std::size_t fitting = 0;
    for (double y = 0; y <= bottom; y += step) {
        table.setContentOffset({ 0, y });
        auto cells = table.visibleCells();
        fitting = std::max(fitting, cells.size());
        for (const auto& cell : cells)
            made.insert(cell.get());
    }
    table.setContentOffset({ 0, 0 });
    for (auto _ : state) {
        for (double y = 0; y <= bottom; y += step)
            table.setContentOffset({ 0, y });
        state.PauseTiming();
        table.setContentOffset({ 0, 0 });
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1000);
    state.counters["fitOnScreen"] = static_cast<double>(fitting);
    state.counters["rowViewsMade"] = static_cast<double>(made.size());
}
BENCHMARK(BlockListScroll)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}
