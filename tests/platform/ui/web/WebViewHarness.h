#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"
#include "platform/ui/Window.h"
#include "support/ContentServer.h"
#include "support/Simulator.h"
#include "support/WaitCeiling.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>
#include <webkit2/webkit2.h>

namespace support {

// The engine's web processes that this process started.
inline std::vector<pid_t> webProcesses()
{
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // pid (name) state ppid …; the name may hold spaces.
        auto close = line.rfind(')');
        auto open = line.find('(');
        if (close == std::string::npos || open == std::string::npos)
            continue;
        std::string name = line.substr(open + 1, close - open - 1);
        char state = 0;
        long parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) != 2)
            continue;
        if (parent == ::getpid() && state != 'Z' && name.rfind("WebKitWebProces", 0) == 0)
            found.push_back(static_cast<pid_t>(std::stol(line)));
    }
    return found;
}

inline const char* navigationTypeName(ui::WebViewNavigationType type)
{
    switch (type) {
    case ui::WebViewNavigationType::LinkClicked:
        return "link";
    case ui::WebViewNavigationType::FormSubmitted:
        return "form";
    case ui::WebViewNavigationType::BackForward:
        return "back-forward";
    case ui::WebViewNavigationType::Reload:
        return "reload";
    case ui::WebViewNavigationType::FormResubmitted:
        return "form-resubmit";
    case ui::WebViewNavigationType::Other:
        break;
    }
    return "other";
}

// Runs the loop until `done` holds, in real time (at most `seconds`): for what the engine reports by itself, such as
// the end of its process or a page's dialog, which no work of ours waits for.
inline bool waitReal(const std::function<bool()>& done, double seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        foundation::RunLoop::main().runUntil(done, 0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// No engine view of this process is loading (a closed page's view has gone on to its empty page).
inline bool noEngineViewLoads()
{
    bool loading = false;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWidget* child = GTK_IS_BIN(item->data) ? gtk_bin_get_child(GTK_BIN(item->data)) : nullptr;
        if (child && WEBKIT_IS_WEB_VIEW(child) && webkit_web_view_is_loading(WEBKIT_WEB_VIEW(child)))
            loading = true;
    }
    g_list_free(windows);
    return !loading;
}

// Writes down every delegate call as a line ("should URL TYPE", "start", "finish", "fail CODE") and refuses the
// addresses it was told to refuse. Calls made while a script evaluation waits are recorded as "nested …".
class RecordingWebDelegate : public ui::WebViewDelegate {
public:
    std::vector<std::string> events;
    std::vector<foundation::Error> errors;
    std::vector<std::string> refused;
    // Set while the test runs a script, to catch callbacks from inside the wait.
    bool evaluating = false;

    bool shouldStartLoadWithRequest(ui::WebView&, const foundation::UrlRequest& request, ui::WebViewNavigationType type) override
    {
        record("should " + request.url + " " + navigationTypeName(type));
        for (const auto& prefix : refused) {
            if (request.url.rfind(prefix, 0) == 0)
                return false;
        }
        return true;
    }
    void webViewDidStartLoad(ui::WebView&) override { record("start"); }
    void webViewDidFinishLoad(ui::WebView&) override { record("finish"); }
    void didFailLoadWithError(ui::WebView&, const foundation::Error& error) override
    {
        errors.push_back(error);
        record("fail " + std::to_string(error.code));
    }

    bool ended() const
    {
        return !events.empty() && (events.back() == "finish" || events.back().rfind("fail", 0) == 0);
    }

private:
    void record(std::string line) { events.push_back(evaluating ? "nested " + line : std::move(line)); }
};

// A simulator with a content server and a window whose root view holds one web view over the screen below the
// status bar. The engine starts once per test program; each test gets a fresh web view.
class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        firstInProcess = ++setUps() == 1;
        ASSERT_TRUE(server.start());
        auto controller = ui::ViewController::create();
        simulator.showController(controller);
        webView = ui::WebView::create({ 0, 20, 320, 548 });
        delegate = std::make_shared<RecordingWebDelegate>();
        webView->setDelegate(delegate);
        controller->view()->addSubview(webView);
    }

    void TearDown() override
    {
        webView.reset();
        server.stop();
    }

    // Loads `path` of the content server and waits until the load ended.
    bool load(const std::string& url)
    {
        std::size_t before = delegate->events.size();
        webView->loadRequest(foundation::UrlRequest::withUrl(url));
        return waitForEnd(before);
    }

    // Runs the loop until the delegate heard the end of a load after event `from`.
    bool waitForEnd(std::size_t from = 0, double seconds = waitCeiling)
    {
        return foundation::RunLoop::main().runUntil([&] {
            for (std::size_t i = from; i < delegate->events.size(); ++i) {
                const auto& event = delegate->events[i];
                if (event == "finish" || event.rfind("fail", 0) == 0)
                    return true;
            }
            return false;
        }, seconds);
    }

    std::vector<std::string> eventsSince(std::size_t from) const
    {
        return { delegate->events.begin() + static_cast<std::ptrdiff_t>(std::min(from, delegate->events.size())),
            delegate->events.end() };
    }

    static int& setUps()
    {
        static int count = 0;
        return count;
    }

    Simulator simulator;
    // The process's first web view test: the engine starts in its home.
    bool firstInProcess = false;
    ContentServer server;
    std::shared_ptr<ui::WebView> webView;
    std::shared_ptr<RecordingWebDelegate> delegate;
};

}
