#pragma once

#include "platform/ui/WebEngine.h"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

namespace webkit {

// One page's scripts in its engine view: a script waited for with its answer, scripts in the background whose
// end is told when the page answers or its document goes away, and no script sent while a page's dialog holds
// the web process. Main thread.
class ScriptRunner {
public:
    // What a script's wait runs on: the engine's loop, and whether a page's dialog waits for its answer.
    class Host {
    public:
        // Runs the engine's events until `done` holds or `seconds` of real time pass; false on time-out.
        virtual bool runUntil(const std::function<bool()>& done, double seconds) = 0;
        virtual bool waitsForDialog() const = 0;

    protected:
        ~Host() = default;
    };

    ScriptRunner(Host& host, ui::WebPageClient& client);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    void viewTaken(WebKitWebView* view);

    // A script that gives no answer a moment past `timeoutSeconds` has its web process ended (the result says
    // timedOut; the page then loads again).
    ui::WebScriptResult evaluate(std::string_view script, double timeoutSeconds);
    // `done` is called once: when the page answered, or when its document went away first. A script that throws
    // is told to the client.
    void evaluateInBackground(std::string_view body, std::function<void()> done);
    // Waits (real time, bounded) until the page answered a script sent now; false when it did not in time.
    bool awaitAnswer(double seconds);
    // The document the background scripts ran in is gone: they end now.
    void documentEnded();

private:
    struct BackgroundEvaluation;
    static void onBackgroundEvaluated(GObject*, GAsyncResult*, gpointer);
    void finishBackground(std::uint64_t id);

    Host& m_host;
    ui::WebPageClient& m_client;
    WebKitWebView* m_view = nullptr;
    // What to call when a background script ends, by evaluation; a script whose document went away never answers.
    std::map<std::uint64_t, std::function<void()>> m_backgroundDone;
    std::uint64_t m_nextBackground = 1;
    // Lent weakly to the engine's answers to background scripts, which may come after the runner is gone.
    std::shared_ptr<ScriptRunner*> m_handle;
};

}
