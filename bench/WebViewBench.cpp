#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/WebView.h"
#include "support/ContentServer.h"

#include <benchmark/benchmark.h>
#include <webkit2/webkit2.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

// Budgets: a script's round trip (document.title) under 2 ms median and within 1.2 x the engine's own call;
// a 100 KB page with 50 pictures from the loopback server loaded within 1.1 x the engine's own load; the first web
// view of a process ready (about:blank finished) under 1.5 s with the engine started at launch.
namespace {

class FinishFlag : public ui::WebViewDelegate {
public:
    int finished = 0;
    void webViewDidFinishLoad(ui::WebView&) override { ++finished; }
};

// One process-wide setting for every benchmark here: a home, the real clock, the content server and a web view.
struct WebBench {
    std::filesystem::path home;
    support::ContentServer server;
    std::shared_ptr<ui::WebView> webView;
    std::shared_ptr<FinishFlag> flag = std::make_shared<FinishFlag>();
    WebKitWebView* bareView = nullptr;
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
        std::string page = "<html><head><meta name='viewport' content='width=device-width'><title>Pictures</title></head><body>";
        std::string filler(1900, 'x');
        for (int i = 0; i < 50; ++i)
            page += "<p>" + filler + "</p><img src='/pic/" + std::to_string(i) + ".png' width='40' height='40'>";
        page += "</body></html>";
        server.reply("/pictures", support::Reply::html(page));
        static const unsigned char png[] = { 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49,
            0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15,
            0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f,
            0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae,
            0x42, 0x60, 0x82 };
        for (int i = 0; i < 50; ++i)
            server.reply("/pic/" + std::to_string(i) + ".png",
                support::Reply::bytes(std::string(reinterpret_cast<const char*>(png), sizeof png), "image/png"));

        webView = ui::WebView::create({ 0, 0, 320, 548 });
        webView->setDelegate(flag);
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

    bool bareLoad(const std::string& url)
    {
        int before = bareFinished;
        webkit_web_view_load_uri(bareView, url.c_str());
        while (bareFinished == before)
            g_main_context_iteration(nullptr, TRUE);
        return true;
    }
};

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
BENCHMARK(BM_WebViewScriptRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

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
BENCHMARK(BM_EngineScriptRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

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
BENCHMARK(BM_WebViewLoadOfPicturePage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_EngineLoadOfPicturePage(benchmark::State& state)
{
    auto& bench = WebBench::shared();
    for (auto _ : state)
        bench.bareLoad(bench.server.url("/pictures?round=" + std::to_string(++s_loadRound)));
}
BENCHMARK(BM_EngineLoadOfPicturePage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A fresh process each time: from its start to the first finished "about:blank".
void firstWebViewReady(benchmark::State& state, const char* arguments)
{
    std::string command = std::string(PORTAL_FIRST_WEBVIEW) + " " + arguments;
    for (auto _ : state) {
        FILE* child = ::popen(command.c_str(), "r");
        std::array<char, 64> line {};
        bool read = child && std::fgets(line.data(), line.size(), child);
        int status = child ? ::pclose(child) : -1;
        if (!read || status != 0) {
            state.SkipWithError("the first web view did not finish");
            return;
        }
        state.SetIterationTime(std::atof(line.data()) / 1000);
    }
}
BENCHMARK_CAPTURE(firstWebViewReady, PreparedAtLaunch, "--prepare --delay 300")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(firstWebViewReady, PreparedJustBefore, "--prepare")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(firstWebViewReady, NotPrepared, "")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}
