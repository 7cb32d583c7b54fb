#include "platform/driver/DeviceDriver.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "shell/DemoServer.h"
#include "support/ContentServer.h"
#include "web/RQNewsListViewController.h"

#include <benchmark/benchmark.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

// Budgets: a script's round trip (document.title) under 2 ms median and within 1.2 x the engine's own call;
// a 100 KB page with 50 pictures from the loopback server loaded within 1.1 x the engine's own load; the first web
// view of a process ready (about:blank finished) under 1.5 s with the engine started at launch; a detail page opened
// after the first (the demo's news page with its two pictures, from the tap to the screen's didFinishLoad) within
// 1.3 x the engine's own view related to a kept one loading the same page; each further live web view 15 MiB of private memory at most (the program and its
// helpers);
// a touch in the first 0.3 s after a launch that started the engine handled at once, while only its page waits.
namespace {

class FinishFlag : public ui::WebViewDelegate {
public:
    int finished = 0;
    void webViewDidFinishLoad(ui::WebView&) override { ++finished; }
};

// The list a tap opens a detail page from: one button that opens the screen as a tap on a list row does.
class DetailOpener : public ui::ViewController {
public:
    static constexpr const char* buttonTitle = "打开详情";

    DetailOpener(CreateKey key)
        : ViewController(key)
    {
    }
    static std::shared_ptr<DetailOpener> create() { return make<DetailOpener>(); }

    std::string address;
    std::shared_ptr<RQNewsListViewController> detail;

    void viewDidLoad() override
    {
        auto button = ui::Button::create({ 20, 100, 280, 44 });
        button->setTitle(buttonTitle, ui::ControlState::Normal);
        button->setTitleColor(graphics::Color::black(), ui::ControlState::Normal);
        button->addTarget(std::weak_ptr<DetailOpener>(std::static_pointer_cast<DetailOpener>(shared_from_this())), &DetailOpener::open,
            ui::ControlEvent::TouchUpInside);
        view()->addSubview(button);
    }

    void open()
    {
        detail = RQNewsListViewController::create(address, 1, foundation::Value(), "新闻详情");
        if (auto* navigation = navigationController())
            navigation->pushViewController(detail, true);
    }

    // The screen's page finished and its finishing work (the picture-tap script) ran.
    bool detailLoaded() const
    {
        auto webView = detail ? detail->aWebView() : nullptr;
        return webView && !webView->isLoading() && detail->isReload() == 0 && !webView->url().empty();
    }
};

// One process-wide setting for every benchmark here: a home, the real clock, the content server and a web view.
struct WebBench {
    std::filesystem::path home;
    support::ContentServer server;
    // The demo's own server and pages, for the detail page from the tap.
    shell::DemoServer demo { std::filesystem::path(PORTAL_SOURCE_DIR) / "demo" };
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<DetailOpener> opener;
    std::shared_ptr<ui::WebView> webView;
    std::shared_ptr<FinishFlag> flag = std::make_shared<FinishFlag>();
    WebKitWebView* bareView = nullptr;
    // Made by the first related view.
    WebKitWebView* bareKeptView = nullptr;
    int bareFinished = 0;

    static WebBench& shared()
    {
        static WebBench* bench = new WebBench;
        return *bench;
    }

    WebBench()
    {
        foundation::RunLoop::adoptCurrentThread();
        home = std::filesystem::temp_directory_path() / ("portal-web-bench-" + std::to_string(::getpid()));
        foundation::Sandbox::setHome(home);
        server.start();
        server.reply("/title", support::Reply::html("<html><head><title>Benchmark page</title></head><body></body></html>"));
        // The pictures carry the page's round in their addresses too, so that no round finds them in a cache.
        server.respond("/pictures", std::nullopt, [](const support::ReceivedRequest& request) {
            auto round = request.param("round").value_or("0");
            std::string page = "<html><head><meta name='viewport' content='width=device-width'><title>Pictures</title></head><body>";
            std::string filler(1900, 'x');
            for (int i = 0; i < 50; ++i)
                page += "<p>" + filler + "</p><img src='/pic/" + std::to_string(i) + ".png?round=" + round + "' width='40' height='40'>";
            page += "</body></html>";
            return support::Reply::html(page);
        });
        static const unsigned char png[] = { 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49,
            0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15,
            0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f,
            0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae,
            0x42, 0x60, 0x82 };
        for (int i = 0; i < 50; ++i)
            server.reply("/pic/" + std::to_string(i) + ".png",
                support::Reply::bytes(std::string(reinterpret_cast<const char*>(png), sizeof png), "image/png"));

        server.reply("/detail", support::Reply::html("<html><head><meta name='viewport' content='width=device-width'>"
            "<title>Detail</title></head><body><h3>Company news</h3><p>" + std::string(2000, 'x') + "</p></body></html>"));

        if (!demo.start())
            std::fprintf(stderr, "the demo server did not start: %s\n", demo.error().c_str());
        window = ui::Window::create();
        opener = DetailOpener::create();
        window->setRootViewController(ui::NavigationController::create(opener));
        window->makeKeyAndVisible();

        webView = ui::WebView::create({ 0, 0, 320, 548 });
        webView->setDelegate(flag);
        // The engine starts with the first page; the engine's own views below need GTK started.
        if (!load(server.url("/title")))
            std::fprintf(stderr, "the first page did not load\n");
        // The engine's own view, with its own context configured as ours is, for the side-by-side figures.
        auto bareHome = home / "bare";
        WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-cache-directory",
            (bareHome / "Caches").c_str(), "base-data-directory", (bareHome / "Data").c_str(), nullptr);
        WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
        webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
        WebKitSettings* settings = webkit_settings_new();
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        GtkWidget* window = gtk_offscreen_window_new();
        bareView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
        gtk_widget_set_size_request(GTK_WIDGET(bareView), 320, 548);
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(bareView));
        gtk_widget_show_all(window);
        g_signal_connect(bareView, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
            if (event == WEBKIT_LOAD_FINISHED)
                ++static_cast<WebBench*>(data)->bareFinished;
        }), this);
    }

    bool load(const std::string& url)
    {
        int before = flag->finished;
        webView->loadRequest(foundation::UrlRequest::withUrl(url));
        return foundation::RunLoop::main().runUntil([&] { return flag->finished > before; }, 30);
    }

    bool bareLoad(const std::string& url) { return bareLoadIn(bareView, url); }

    bool bareLoadIn(WebKitWebView* view, const std::string& url)
    {
        int before = bareFinished;
        webkit_web_view_load_uri(view, url.c_str());
        while (bareFinished == before)
            g_main_context_iteration(nullptr, TRUE);
        return true;
    }

    // The engine's own view in a window of its own, sharing the web process of a kept blank view.
    GtkWidget* bareRelatedWindow()
    {
        GtkWidget* window = gtk_offscreen_window_new();
        WebKitSettings* settings = webkit_web_view_get_settings(bareView);
        if (!bareKeptView) {
            bareKeptView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", bareView, "settings", settings, nullptr));
            g_object_ref_sink(bareKeptView);
            webkit_web_view_load_uri(bareKeptView, "about:blank");
        }
        // Without its settings named, a view made just after a related one was destroyed starts its load
        // hundreds of milliseconds late.
        auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", bareKeptView, "settings", settings, nullptr));
        gtk_widget_set_size_request(GTK_WIDGET(view), 320, 548);
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
        gtk_widget_show_all(window);
        g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
            if (event == WEBKIT_LOAD_FINISHED)
                ++static_cast<WebBench*>(data)->bareFinished;
        }), this);
        return window;
    }

    static WebKitWebView* viewIn(GtkWidget* window) { return WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window))); }

    // A news page of the demo as the list's row opens it; `round` makes the address new, and the screen adds the
    // size to what it is given.
    std::string demoDetailAddress(int round) const
    {
        return demo.baseUrl() + "/phone/NewsDetail.aspx?nid=1001&apps_id=1088&round=" + std::to_string(round);
    }
    static std::string withScreenSize(const std::string& address) { return address + "&width=320&height=480"; }
};

// A web view of its own that has loaded `url`, or nullptr.
std::shared_ptr<ui::WebView> openWebView(const std::string& url)
{
    auto view = ui::WebView::create({ 0, 0, 320, 548 });
    auto flag = std::make_shared<FinishFlag>();
    view->setDelegate(flag);
    view->loadRequest(foundation::UrlRequest::withUrl(url));
    if (!foundation::RunLoop::main().runUntil([&] { return flag->finished > 0; }, 30))
        return nullptr;
    return view;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processes started by `root`, found by their parent in /proc/PID/stat: the engine's helpers.
std::vector<pid_t> childProcesses(pid_t root)
{
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // The command name may hold spaces and parentheses: the fields are read after its last ')'.
        auto close = line.rfind(')');
        char state = 0;
        long parent = 0;
        if (close != std::string::npos && std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) == 2
            && parent == root)
            children.push_back(static_cast<pid_t>(std::atol(line.c_str())));
    }
    return children;
}

// Kilobytes of memory private to `root` and every process below it (the engine's helpers): Private_Clean and
// Private_Dirty, which unlike PSS do not move when other processes on the machine map the same libraries.
long privateKilobytes(pid_t root)
{
    long total = 0;
    if (std::ifstream rollup("/proc/" + std::to_string(root) + "/smaps_rollup"); rollup) {
        std::string line;
        while (std::getline(rollup, line)) {
            if (line.rfind("Private_Clean:", 0) == 0)
                total += std::atol(line.c_str() + 14);
            else if (line.rfind("Private_Dirty:", 0) == 0)
                total += std::atol(line.c_str() + 14);
        }
    }
    for (pid_t child : childProcesses(root))
        total += privateKilobytes(child);
    return total;
}

// Kilobytes resident in `root` and every process below it.
long residentKilobytes(pid_t root)
{
    long total = 0;
    std::ifstream status("/proc/" + std::to_string(root) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            total += std::strtol(line.c_str() + 6, nullptr, 10);
    }
    for (pid_t child : childProcesses(root))
        total += residentKilobytes(child);
    return total;
}

// Lets the pages draw and the engine's processes settle before memory is read.
void letPagesSettle()
{
    foundation::RunLoop::main().runFor(0.5);
}

void BM_WebViewScriptRoundTrip(benchmark::State& state)
{
    auto& bench = WebBench::shared();
    if (!bench.load(bench.server.url("/title"))) {
        state.SkipWithError("the page did not load");
        return;
    }
    for (auto _ : state) {
        std::string title = bench.webView->stringByEvaluatingJavaScriptFromString("document.title");
        benchmark::DoNotOptimize(title);
    }
}
BENCHMARK(BM_WebViewScriptRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_EngineScriptRoundTrip(benchmark::State& state)
{
    auto& bench = WebBench::shared();
    bench.bareLoad(bench.server.url("/title"));
    for (auto _ : state) {
        bool done = false;
        webkit_web_view_evaluate_javascript(bench.bareView, "document.title", -1, nullptr, nullptr, nullptr,
            [](GObject* object, GAsyncResult* result, gpointer data) {
                if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, nullptr)) {
                    char* text = jsc_value_to_string(value);
                    g_free(text);
                    g_object_unref(value);
                }
                *static_cast<bool*>(data) = true;
            },
            &done);
        while (!done)
            g_main_context_iteration(nullptr, TRUE);
    }
}
BENCHMARK(BM_EngineScriptRoundTrip)->Unit(benchmark::kMicrosecond);

// Each load asks for new addresses, so that neither side answers from its cache.
int s_loadRound = 0;

void BM_WebViewLoadOfPicturePage(benchmark::State& state)
{
    auto& bench = WebBench::shared();
    for (auto _ : state) {
        if (!bench.load(bench.server.url("/pictures?round=" + std::to_string(++s_loadRound)))) {
            state.SkipWithError("the page did not load");
            return;
        }
    }
}
BENCHMARK(BM_WebViewLoadOfPicturePage)->Unit(benchmark::kMillisecond);

void BM_EngineLoadOfPicturePage(benchmark::State& state)
{
    auto& bench = WebBench::shared();
    for (auto _ : state)
        bench.bareLoad(bench.server.url("/pictures?round=" + std::to_string(++s_loadRound)));
}
BENCHMARK(BM_EngineLoadOfPicturePage)->Unit(benchmark::kMillisecond);

// Minimum, median and maximum of `values` as counters named `name`_min, _median and _max.
void reportSpread(benchmark::State& state, const std::string& name, std::vector<double> values)
{
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    auto middle = values.size() / 2;
    double median = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    state.counters[name + "_min"] = values.front();
    state.counters[name + "_median"] = median;
    state.counters[name + "_max"] = values.back();
}

// A detail page opened after the first, from the tap on its row to the screen's didFinishLoad: the screen's
// building, its header, its picture-list request and its page's script count with the page's load. The page is the
// demo's news page with its two pictures, and each round's address is new. Each round is followed by the engine's
// own view related to a kept one loading the same kind of page, from the view's making to its load's end, so that
// the two sides share the machine's moment: "tap_ms", "engine_ms" and their ratio pair by pair.
void BM_WebViewOpenOfDetailPageFromTheTap(benchmark::State& state)
{
    auto& bench = WebBench::shared();
    if (!bench.load(bench.server.url("/title"))) {
        state.SkipWithError("the first page did not load");
        return;
    }
    bench.bareLoad(bench.server.url("/title"));
    auto& opener = *bench.opener;
    auto& loop = foundation::RunLoop::main();
    std::vector<double> tap, engine, ratio;
    for (auto _ : state) {
        opener.address = bench.demoDetailAddress(++s_loadRound);
        auto start = std::chrono::steady_clock::now();
        if (!driver::DeviceDriver::tapText(DetailOpener::buttonTitle)) {
            state.SkipWithError("the row could not be tapped");
            return;
        }
        bool loaded = loop.runUntil([&] { return opener.detailLoaded(); }, 30);
        double tapSeconds = secondsSince(start);
        state.SetIterationTime(tapSeconds);
        if (!loaded) {
            state.SkipWithError("the page did not load");
            return;
        }
        // Back to the list, with the screen's delayed work done, before the engine's turn and the next tap.
        loop.runFor(1.2);
        opener.navigationController()->popViewControllerAnimated(false);
        opener.detail = nullptr;
        loop.runFor(0.2);

        auto address = WebBench::withScreenSize(bench.demoDetailAddress(++s_loadRound));
        start = std::chrono::steady_clock::now();
        GtkWidget* window = bench.bareRelatedWindow();
        bench.bareLoadIn(WebBench::viewIn(window), address);
        double engineSeconds = secondsSince(start);
        gtk_widget_destroy(window);
        loop.runFor(0.2);

        tap.push_back(tapSeconds * 1000);
        engine.push_back(engineSeconds * 1000);
        ratio.push_back(tapSeconds / engineSeconds);
    }
    reportSpread(state, "tap_ms", tap);
    reportSpread(state, "engine_ms", engine);
    reportSpread(state, "ratio", ratio);
}
BENCHMARK(BM_WebViewOpenOfDetailPageFromTheTap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// "rss_growth_MiB": what the resident memory of the program and its helpers (the web process among them) grows by
// over the cycles (a detail page's web view opened, loaded and closed) after the first 20; the budget is 1 MiB for
// 500 cycles. The other side's helpers are counted too; they sit idle while this side runs.
void BM_WebViewOpenCloseGrowth(benchmark::State& state)
{
    auto& bench = WebBench::shared();
    auto cycle = [&] { return openWebView(bench.server.url("/detail?round=" + std::to_string(++s_loadRound))) != nullptr; };
    for (int i = 0; i < 20; ++i) {
        if (!cycle()) {
            state.SkipWithError("the page did not load");
            return;
        }
    }
    letPagesSettle();
    long before = residentKilobytes(::getpid());
    for (auto _ : state) {
        if (!cycle()) {
            state.SkipWithError("the page did not load");
            return;
        }
    }
    letPagesSettle();
    state.counters["rss_growth_MiB"] = static_cast<double>(residentKilobytes(::getpid()) - before) / 1024;
}
BENCHMARK(BM_WebViewOpenCloseGrowth)->Unit(benchmark::kMillisecond)->Iterations(500);

// The same cycles with the engine's own view related to a kept one, each in its own window.
void BM_EngineOpenCloseGrowth(benchmark::State& state)
{
    auto& bench = WebBench::shared();
    bench.bareLoad(bench.server.url("/title"));
    auto cycle = [&] {
        GtkWidget* window = bench.bareRelatedWindow();
        bench.bareLoadIn(WebBench::viewIn(window), bench.server.url("/detail?round=" + std::to_string(++s_loadRound)));
        gtk_widget_destroy(window);
    };
    for (int i = 0; i < 20; ++i)
        cycle();
    letPagesSettle();
    long before = residentKilobytes(::getpid());
    for (auto _ : state)
        cycle();
    letPagesSettle();
    state.counters["rss_growth_MiB"] = static_cast<double>(residentKilobytes(::getpid()) - before) / 1024;
}
BENCHMARK(BM_EngineOpenCloseGrowth)->Unit(benchmark::kMillisecond)->Iterations(500);

// "private_per_view_MiB": what each further live web view showing a detail page adds to the program and its helpers.
void BM_WebViewMemoryPerLiveView(benchmark::State& state)
{
    auto& bench = WebBench::shared();
    std::vector<std::shared_ptr<ui::WebView>> views;
    views.push_back(openWebView(bench.server.url("/detail?round=" + std::to_string(++s_loadRound))));
    letPagesSettle();
    long before = privateKilobytes(::getpid());
    for (auto _ : state) {
        views.push_back(openWebView(bench.server.url("/detail?round=" + std::to_string(++s_loadRound))));
        if (!views.back()) {
            state.SkipWithError("the page did not load");
            return;
        }
    }
    letPagesSettle();
    long after = privateKilobytes(::getpid());
    state.counters["private_per_view_MiB"] = static_cast<double>(after - before) / 1024 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WebViewMemoryPerLiveView)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_EngineMemoryPerRelatedView(benchmark::State& state)
{
    auto& bench = WebBench::shared();
    std::vector<GtkWidget*> windows;
    windows.push_back(bench.bareRelatedWindow());
    bench.bareLoadIn(WebBench::viewIn(windows.back()), bench.server.url("/detail?round=" + std::to_string(++s_loadRound)));
    letPagesSettle();
    long before = privateKilobytes(::getpid());
    for (auto _ : state) {
        windows.push_back(bench.bareRelatedWindow());
        bench.bareLoadIn(WebBench::viewIn(windows.back()), bench.server.url("/detail?round=" + std::to_string(++s_loadRound)));
    }
    letPagesSettle();
    long after = privateKilobytes(::getpid());
    state.counters["private_per_view_MiB"] = static_cast<double>(after - before) / 1024 / static_cast<double>(state.iterations());
    for (GtkWidget* window : windows)
        gtk_widget_destroy(window);
}
BENCHMARK(BM_EngineMemoryPerRelatedView)->Unit(benchmark::kMillisecond)->Iterations(8);

// A fresh process each time; the helper prints the milliseconds from its start to the first finished
// "about:blank", then, with --tap-at, the touch's wait and the time from the touch to that load's end.
std::optional<std::vector<double>> runFirstWebView(const char* arguments)
{
    std::string command = std::string("exec ") + PORTAL_FIRST_WEBVIEW + " " + arguments;
    // The start of the process, as an exec wrapper hands it to the launch figure.
    timespec now {};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return std::nullopt;
    char started[48];
    std::snprintf(started, sizeof started, "%lld.%06ld", static_cast<long long>(now.tv_sec), now.tv_nsec / 1000);
    ::setenv("PORTAL_EXEC_TIME", started, 1);
    FILE* child = ::popen(command.c_str(), "r");
    std::array<char, 128> line {};
    bool read = child && std::fgets(line.data(), line.size(), child);
    int status = child ? ::pclose(child) : -1;
    if (!read || status != 0)
        return std::nullopt;
    std::vector<double> figures;
    std::istringstream fields(line.data());
    for (double figure = 0; fields >> figure;)
        figures.push_back(figure);
    if (figures.empty())
        return std::nullopt;
    return figures;
}

void firstWebViewReady(benchmark::State& state, const char* arguments)
{
    for (auto _ : state) {
        auto figures = runFirstWebView(arguments);
        if (!figures) {
            state.SkipWithError("the first web view did not finish");
            return;
        }
        state.SetIterationTime(figures->front() / 1000);
    }
}
BENCHMARK_CAPTURE(firstWebViewReady, PreparedAtLaunch, "--prepare --delay 300")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(firstWebViewReady, PreparedJustBefore, "--prepare")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(firstWebViewReady, NotPrepared, "")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A touch soon after a launch that started the engine makes a web view: the time is how long the touch waited
// until it was handled; "tap_to_page_ms" is how long its page took.
void tapSoonAfterLaunch(benchmark::State& state, const char* arguments)
{
    double toPage = 0;
    for (auto _ : state) {
        auto figures = runFirstWebView(arguments);
        if (!figures || figures->size() < 3) {
            state.SkipWithError("the touch's web view did not finish");
            return;
        }
        state.SetIterationTime((*figures)[1] / 1000);
        toPage += (*figures)[2];
    }
    state.counters["tap_to_page_ms"] = toPage / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(tapSoonAfterLaunch, At100ms, "--prepare --tap-at 100")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(tapSoonAfterLaunch, At200ms, "--prepare --tap-at 200")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(tapSoonAfterLaunch, At300ms, "--prepare --tap-at 300")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}
