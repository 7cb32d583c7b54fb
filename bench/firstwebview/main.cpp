// Prints the milliseconds from the start of the process (counted as the launch figure counts them) to the first
// web view's first finished load of "about:blank". With --prepare the engine is started in the background first, as a launch does when the bundle
// has entries that show web pages; --delay MS runs the main run loop that long before the web view is made.
// With --tap-at MS a touch arrives that many milliseconds after the process start (from another thread, as input
// does) and makes the web view; the touch's wait (from its arrival until it was handled) and the time from it to
// the page's finished load follow on the same line.
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/WebView.h"
#include "shell/ProcessStart.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

class FinishFlag : public ui::WebViewDelegate {
public:
    bool finished = false;
    bool failed = false;
    void webViewDidFinishLoad(ui::WebView&) override { finished = true; }
    void didFailLoadWithError(ui::WebView&, const foundation::Error& error) override
    {
        failed = true;
        std::fprintf(stderr, "failed: %s\n", error.localizedDescription.c_str());
    }
};

}

int main(int argc, char** argv)
{
    bool prepare = false;
    double delayMs = 0;
    double tapAtMs = -1;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--prepare"))
            prepare = true;
        else if (!std::strcmp(argv[i], "--delay") && i + 1 < argc)
            delayMs = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--tap-at") && i + 1 < argc)
            tapAtMs = std::atof(argv[++i]);
    }
    auto home = std::filesystem::temp_directory_path() / ("portal-first-webview-" + std::to_string(::getpid()));
    if (!foundation::Sandbox::setHome(home))
        return 2;
    foundation::RunLoop::adoptCurrentThread();
    auto& loop = foundation::RunLoop::main();
    if (prepare)
        ui::WebView::prepareEngine();
    if (delayMs > 0)
        loop.runFor(delayMs / 1000);
    std::shared_ptr<ui::WebView> webView;
    auto flag = std::make_shared<FinishFlag>();
    auto open = [&] {
        webView = ui::WebView::create({ 0, 0, 320, 480 });
        webView->setDelegate(flag);
        webView->loadRequest(foundation::UrlRequest::withUrl("about:blank"));
    };
    using Clock = std::chrono::steady_clock;
    Clock::time_point tapArrived;
    Clock::time_point tapHandled;
    std::thread touch;
    if (tapAtMs >= 0) {
        const auto sinceStart = shell::ProcessStart::untilNow();
        double leftMs = sinceStart ? tapAtMs - sinceStart->milliseconds : tapAtMs;
        touch = std::thread([&, leftMs] {
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(std::max(0.0, leftMs)));
            loop.post([&, arrived = Clock::now()] {
                tapArrived = arrived;
                open();
                tapHandled = Clock::now();
            });
        });
    } else {
        open();
    }
    loop.runUntil([&] { return flag->finished || flag->failed; }, 30);
    const auto finished = Clock::now();
    const auto elapsed = shell::ProcessStart::untilNow();
    if (touch.joinable())
        touch.join();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    if (!flag->finished || !elapsed)
        return 1;
    if (tapAtMs >= 0) {
        std::printf("%.1f %.1f %.1f\n", elapsed->milliseconds,
            std::chrono::duration<double, std::milli>(tapHandled - tapArrived).count(),
            std::chrono::duration<double, std::milli>(finished - tapArrived).count());
    } else {
        std::printf("%.1f\n", elapsed->milliseconds);
    }
    return 0;
}
