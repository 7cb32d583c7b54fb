// Prints the milliseconds from the start of the process (counted as the launch figure counts them) to the first
// web view's first finished load of "about:blank". With --prepare the engine is started in the background first, as a launch does when the bundle
// has entries that show web pages; --delay MS runs the main run loop that long before the web view is made.
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/WebView.h"
#include "shell/ProcessStart.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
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
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--prepare"))
            prepare = true;
        else if (!std::strcmp(argv[i], "--delay") && i + 1 < argc)
            delayMs = std::atof(argv[++i]);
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
    auto webView = ui::WebView::create({ 0, 0, 320, 480 });
    auto flag = std::make_shared<FinishFlag>();
    webView->setDelegate(flag);
    webView->loadRequest(foundation::UrlRequest::withUrl("about:blank"));
    loop.runUntil([&] { return flag->finished || flag->failed; }, 30);
    const auto elapsed = shell::ProcessStart::untilNow();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    if (!flag->finished || !elapsed)
        return 1;
    std::printf("%.1f\n", elapsed->milliseconds);
    return 0;
}
