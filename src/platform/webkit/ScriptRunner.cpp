#include "platform/webkit/ScriptRunner.h"

#include <chrono>
#include <utility>

namespace webkit {

namespace {

// Past the script time limit, real seconds after which a script's web process that gave no answer is ended.
constexpr double stuckProcessGraceSeconds = 2;

constexpr const char* dialogWaits = "the page waits for the answer to a dialog";

struct Evaluation {
    bool done = false;
    ui::WebScriptResult result;
};

// Takes back from GLib the holder handed over with the call.
void finishEvaluation(GObject* object, GAsyncResult* asyncResult, gpointer data)
{
    std::unique_ptr<std::shared_ptr<Evaluation>> holder(static_cast<std::shared_ptr<Evaluation>*>(data));
    Evaluation& evaluation = **holder;
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), asyncResult, &error);
    evaluation.done = true;
    if (!value) {
        evaluation.result.message = error && error->message ? error->message : "the script failed";
        if (error)
            g_error_free(error);
        return;
    }
    evaluation.result.ok = true;
    if (jsc_value_is_undefined(value)) {
        evaluation.result.message = "undefined";
    } else if (jsc_value_is_null(value)) {
        evaluation.result.message = "null";
    } else {
        char* converted = jsc_value_to_string(value);
        evaluation.result.text = converted ? converted : "";
        g_free(converted);
    }
    g_object_unref(value);
}

std::shared_ptr<Evaluation> send(WebKitWebView* view, std::string_view script)
{
    auto evaluation = std::make_shared<Evaluation>();
    webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
        nullptr, finishEvaluation, std::make_unique<std::shared_ptr<Evaluation>>(evaluation).release());
    return evaluation;
}

}

struct ScriptRunner::BackgroundEvaluation {
    std::uint64_t id;
    // The runner while it lives.
    std::weak_ptr<ScriptRunner*> runner;
};

ScriptRunner::ScriptRunner(Host& host, ui::WebPageClient& client)
    : m_host(host)
    , m_client(client)
    , m_handle(std::make_shared<ScriptRunner*>(this))
{
}

ScriptRunner::~ScriptRunner() = default;

void ScriptRunner::viewTaken(WebKitWebView* view) { m_view = view; }

ui::WebScriptResult ScriptRunner::evaluate(std::string_view script, double timeoutSeconds)
{
    if (m_host.waitsForDialog()) {
        ui::WebScriptResult waiting;
        waiting.message = dialogWaits;
        return waiting;
    }
    auto start = std::chrono::steady_clock::now();
    auto evaluation = send(m_view, script);
    // The web process stops the script at its limit (of the script's processor time) and answers; one that has
    // not a moment past that in real time is stuck, or starved by a busy machine, and is ended.
    bool answered = m_host.runUntil([&] { return evaluation->done || m_host.waitsForDialog(); },
        timeoutSeconds + stuckProcessGraceSeconds);
    if (answered && !evaluation->done) {
        // The script showed a dialog: its value comes after the person's answer, to no one.
        ui::WebScriptResult waiting;
        waiting.message = dialogWaits;
        return waiting;
    }
    if (answered) {
        // The engine gives a script it stopped no message of its own.
        if (!evaluation->result.ok && std::chrono::steady_clock::now() - start >= std::chrono::duration<double>(timeoutSeconds))
            evaluation->result.message = "the script did not finish in time";
        return evaluation->result;
    }
    webkit_web_view_terminate_web_process(m_view);
    ui::WebScriptResult timedOut;
    timedOut.message = "the script did not finish in time; its web process was ended";
    timedOut.timedOut = true;
    return timedOut;
}

bool ScriptRunner::awaitAnswer(double seconds)
{
    if (m_host.waitsForDialog())
        return false;
    auto evaluation = send(m_view, "0");
    m_host.runUntil([&] { return evaluation->done || m_host.waitsForDialog(); }, seconds);
    return evaluation->done;
}

void ScriptRunner::evaluateInBackground(std::string_view body, std::function<void()> done)
{
    // GLib holds the evaluation until its callback takes it back; the runner holds what to call at its end, which
    // comes with the answer or when the document goes away, whichever is first.
    std::uint64_t id = m_nextBackground++;
    m_backgroundDone.emplace(id, std::move(done));
    webkit_web_view_call_async_javascript_function(m_view, body.data(), static_cast<gssize>(body.size()), nullptr,
        nullptr, nullptr, nullptr, onBackgroundEvaluated,
        std::make_unique<BackgroundEvaluation>(BackgroundEvaluation { id, m_handle }).release());
}

void ScriptRunner::onBackgroundEvaluated(GObject* object, GAsyncResult* asyncResult, gpointer data)
{
    std::unique_ptr<BackgroundEvaluation> evaluation(static_cast<BackgroundEvaluation*>(data));
    GError* error = nullptr;
    if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(object), asyncResult, &error))
        g_object_unref(value);
    auto handle = evaluation->runner.lock();
    ScriptRunner* self = handle ? *handle : nullptr;
    // Ended already when its document went away: what comes now is no answer from the page.
    bool pending = self && self->m_backgroundDone.count(evaluation->id);
    if (error) {
        // A script that threw, as the console shows it; a page that went away is no script error.
        if (pending && error->domain == WEBKIT_JAVASCRIPT_ERROR && error->code == WEBKIT_JAVASCRIPT_ERROR_SCRIPT_FAILED)
            self->m_client.scriptFailed(error->message ? error->message : "");
        g_error_free(error);
    }
    if (pending)
        self->finishBackground(evaluation->id);
}

void ScriptRunner::finishBackground(std::uint64_t id)
{
    auto found = m_backgroundDone.find(id);
    if (found == m_backgroundDone.end())
        return;
    auto done = std::move(found->second);
    m_backgroundDone.erase(found);
    if (done)
        done();
}

void ScriptRunner::documentEnded()
{
    // One by one: a call may send another script, which belongs to the next document.
    auto ending = std::exchange(m_backgroundDone, {});
    for (auto& [id, done] : ending) {
        if (done)
            done();
    }
}

}
