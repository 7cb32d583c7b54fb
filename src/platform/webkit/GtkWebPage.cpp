#include "platform/webkit/GtkWebPage.h"

#include "platform/webkit/GtkWebEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <utility>

namespace webkit {

namespace {

ui::WebViewNavigationType navigationType(WebKitNavigationType type)
{
    switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
        return ui::WebViewNavigationType::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
        return ui::WebViewNavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
        return ui::WebViewNavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
        return ui::WebViewNavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
        return ui::WebViewNavigationType::FormResubmitted;
    case WEBKIT_NAVIGATION_TYPE_OTHER:
        break;
    }
    return ui::WebViewNavigationType::Other;
}

std::string text(const char* value) { return value ? value : ""; }

// Real seconds after a stop within which the engine's questions are about navigations it had begun.
constexpr double staleDecisionSeconds = 0.5;

bool isBlank(const std::string& url) { return url.rfind("about:", 0) == 0; }

// Past the script time limit, real seconds after which a script's web process that gave no answer is ended.
constexpr double stuckProcessGraceSeconds = 2;

}

GtkWebPage::GtkWebPage(GtkWebEngine& engine, ui::WebPageClient& client)
    : m_engine(engine)
    , m_client(client)
    , m_handle(std::make_shared<GtkWebPage*>(this))
{
    takeView();
}

void GtkWebPage::takeView()
{
    m_window = m_engine.takeIdleWindow();
    if (m_window) {
        // A closed page's view: its history up to here is not this page's.
        m_view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(m_window)));
        if (WebKitBackForwardListItem* current = webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(m_view)))
            m_historyFloor = WEBKIT_BACK_FORWARD_LIST_ITEM(g_object_ref(current));
        m_inherited = true;
    } else {
        m_window = gtk_offscreen_window_new();
        m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", m_engine.keptView(), "settings",
            m_engine.settings(), nullptr));
        gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    }
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(m_view, "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(m_view, "create", G_CALLBACK(onCreate), this);
    g_signal_connect(m_view, "script-dialog", G_CALLBACK(onScriptDialog), this);
    g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(onProcessTerminated), this);
    setSize(m_width, m_height);
    if (m_zoom != 1)
        webkit_web_view_set_zoom_level(m_view, m_zoom);
    gtk_widget_show_all(m_window);
}

void GtkWebPage::renewView()
{
    if (!m_processEnded)
        return;
    // That view would start a process of its own, apart from the one every other page shares.
    g_signal_handlers_disconnect_by_data(m_view, this);
    closeDialogs();
    if (m_historyFloor)
        g_object_unref(std::exchange(m_historyFloor, nullptr));
    gtk_widget_destroy(m_window);
    m_processEnded = false;
    m_inherited = false;
    m_shownUrl.clear();
    takeView();
}

GtkWebPage::~GtkWebPage()
{
    cancelTimeout();
    for (auto& [source, fn] : m_delayedCalls)
        g_source_remove(source);
    g_signal_handlers_disconnect_by_data(m_view, this);
    closeDialogs();
    for (auto& [id, decision] : m_decisions) {
        if (!decision)
            continue;
        webkit_policy_decision_ignore(decision);
        g_object_unref(decision);
    }
    if (m_historyFloor)
        g_object_unref(m_historyFloor);
    // A view whose process ended has a process of its own since: it would not share the others'.
    if (m_processEnded)
        gtk_widget_destroy(m_window);
    else
        m_engine.giveBackWindow(m_window);
}

void GtkWebPage::setSize(int width, int height)
{
    width = std::max(1, width);
    height = std::max(1, height);
    m_width = width;
    m_height = height;
    gtk_widget_set_size_request(GTK_WIDGET(m_view), width, height);
    gtk_window_resize(GTK_WINDOW(m_window), width, height);
}

void GtkWebPage::setZoom(double zoom)
{
    if (!(zoom > 0))
        return;
    m_zoom = zoom;
    if (std::fabs(webkit_web_view_get_zoom_level(m_view) - zoom) > 1e-6)
        webkit_web_view_set_zoom_level(m_view, zoom);
}

void GtkWebPage::load(const std::string& url, double timeoutSeconds)
{
    renewView();
    m_refusingStale = false;
    m_inherited = false;
    if (isBlank(url))
        m_blankAsked = true;
    webkit_web_view_load_uri(m_view, url.c_str());
    startTimeout(timeoutSeconds);
}

void GtkWebPage::reload()
{
    m_refusingStale = false;
    if (m_processEnded) {
        std::string shown = url();
        renewView();
        webkit_web_view_load_uri(m_view, shown.c_str());
        return;
    }
    webkit_web_view_reload(m_view);
}

void GtkWebPage::stop()
{
    webkit_web_view_stop_loading(m_view);
    // The engine still asks about a navigation it had begun, and answered yes it would hang as a load that never
    // starts: what it asks before it answered a script sent after the stop, or for a moment, is refused unasked.
    m_refusingStale = true;
    auto end = [this, stop = ++m_stops] {
        // A later stop holds its own.
        if (stop == m_stops)
            m_refusingStale = false;
    };
    evaluateInBackground("", end);
    runAfter(staleDecisionSeconds, end);
}

void GtkWebPage::goBack()
{
    if (!canGoBack())
        return;
    m_refusingStale = false;
    webkit_web_view_go_back(m_view);
}

bool GtkWebPage::canGoBack() const
{
    // The history went with the process.
    return !m_processEnded && webkit_web_view_can_go_back(m_view) && !backIsFloor();
}

bool GtkWebPage::backIsFloor() const
{
    return m_historyFloor && webkit_back_forward_list_get_back_item(webkit_web_view_get_back_forward_list(m_view)) == m_historyFloor;
}

bool GtkWebPage::isLoading() const { return webkit_web_view_is_loading(m_view); }

std::string GtkWebPage::url() const
{
    if (m_processEnded)
        return m_shownUrl;
    return m_inherited ? std::string() : text(webkit_web_view_get_uri(m_view));
}

std::string GtkWebPage::title() const { return m_inherited ? std::string() : text(webkit_web_view_get_title(m_view)); }

gboolean GtkWebPage::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
{
    auto* self = static_cast<GtkWebPage*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return FALSE;
    if (self->m_refusingStale) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    ui::WebNavigationAction described;
    described.url = text(webkit_uri_request_get_uri(request));
    described.httpMethod = text(webkit_uri_request_get_http_method(request));
    if (described.httpMethod.empty())
        described.httpMethod = "GET";
    described.type = navigationType(webkit_navigation_action_get_navigation_type(action));
    described.isRedirect = webkit_navigation_action_is_redirect(action);
    described.newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    // history.back() or history.go(-n) on the first page would go back to what the view showed before this page.
    if (described.type == ui::WebViewNavigationType::BackForward && self->targetBeyondFloor()) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (isBlank(described.url))
        self->m_blankAsked = true;
    // A new-window navigation the client allowed comes back as this page's own load: it was asked already.
    if (!described.newWindow && !described.isRedirect && !self->m_approvedUrl.empty() && described.url == self->m_approvedUrl) {
        self->m_approvedUrl.clear();
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    std::uint64_t id = self->m_nextDecision++;
    self->m_decisions.emplace(id, WEBKIT_POLICY_DECISION(g_object_ref(decision)));
    if (described.newWindow)
        self->m_newWindowLoads.emplace(id, described.url);
    self->m_client.decideNavigation(id, described);
    return TRUE;
}

bool GtkWebPage::targetBeyondFloor() const
{
    if (!m_historyFloor)
        return false;
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(m_view);
    if (webkit_back_forward_list_get_current_item(list) == m_historyFloor)
        return true;
    GList* ahead = webkit_back_forward_list_get_forward_list(list);
    bool beyond = g_list_find(ahead, m_historyFloor) != nullptr;
    g_list_free(ahead);
    return beyond;
}

GtkWidget* GtkWebPage::onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer data)
{
    // window.open: no new window, but the same question as for a link, and the page loads here.
    auto* self = static_cast<GtkWebPage*>(data);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    ui::WebNavigationAction described;
    described.url = text(webkit_uri_request_get_uri(request));
    described.httpMethod = "GET";
    described.type = navigationType(webkit_navigation_action_get_navigation_type(action));
    described.newWindow = true;
    if (described.url.empty() || described.url == "about:blank" || self->m_refusingStale)
        return nullptr;
    std::uint64_t id = self->m_nextDecision++;
    self->m_decisions.emplace(id, nullptr);
    self->m_newWindowLoads.emplace(id, described.url);
    self->m_client.decideNavigation(id, described);
    return nullptr;
}

void GtkWebPage::decide(std::uint64_t id, bool allow)
{
    auto found = m_decisions.find(id);
    if (found == m_decisions.end())
        return;
    WebKitPolicyDecision* decision = found->second;
    m_decisions.erase(found);
    auto newWindow = m_newWindowLoads.find(id);
    if (newWindow != m_newWindowLoads.end()) {
        std::string url = newWindow->second;
        m_newWindowLoads.erase(newWindow);
        // This page has no windows: the new one's page loads here instead.
        if (decision) {
            webkit_policy_decision_ignore(decision);
            g_object_unref(decision);
        }
        if (allow) {
            m_approvedUrl = url;
            webkit_web_view_load_uri(m_view, url.c_str());
        }
        return;
    }
    if (allow)
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
    g_object_unref(decision);
}

gboolean GtkWebPage::onScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data)
{
    // Every page of the web process waits for the answer, so one always comes: the phone's web view confirms a
    // before-unload at once, answers a prompt with its default, and shows an alert or a confirm.
    auto* self = static_cast<GtkWebPage*>(data);
    ui::WebScriptDialog shown;
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
        return TRUE;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
        webkit_script_dialog_prompt_set_text(dialog, webkit_script_dialog_prompt_get_default_text(dialog));
        return TRUE;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        shown.kind = ui::WebScriptDialog::Kind::Confirm;
        break;
    case WEBKIT_SCRIPT_DIALOG_ALERT:
        break;
    }
    shown.message = text(webkit_script_dialog_get_message(dialog));
    if (GUri* address = g_uri_parse(text(webkit_web_view_get_uri(view)).c_str(), G_URI_FLAGS_NONE, nullptr)) {
        shown.host = text(g_uri_get_host(address));
        g_uri_unref(address);
    }
    std::uint64_t id = self->m_nextDialog++;
    self->m_dialogs.emplace(id, webkit_script_dialog_ref(dialog));
    self->m_engine.dialogOpened();
    self->m_client.scriptDialog(id, shown);
    return TRUE;
}

void GtkWebPage::answerDialog(std::uint64_t id, bool confirmed)
{
    auto found = m_dialogs.find(id);
    if (found == m_dialogs.end())
        return;
    WebKitScriptDialog* dialog = found->second;
    m_dialogs.erase(found);
    if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM)
        webkit_script_dialog_confirm_set_confirmed(dialog, confirmed);
    webkit_script_dialog_close(dialog);
    webkit_script_dialog_unref(dialog);
    m_engine.dialogClosed();
}

void GtkWebPage::closeDialogs()
{
    for (auto& [id, dialog] : std::exchange(m_dialogs, {})) {
        webkit_script_dialog_close(dialog);
        webkit_script_dialog_unref(dialog);
        m_engine.dialogClosed();
    }
}

bool GtkWebPage::waitsForDialog() const { return m_engine.waitsForDialog(); }

void GtkWebPage::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
{
    auto* self = static_cast<GtkWebPage*>(data);
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        self->m_failed = false;
        self->m_refused = false;
        self->m_client.loadStarted();
        break;
    case WEBKIT_LOAD_COMMITTED: {
        self->finishAllBackground();
        std::string url = text(webkit_web_view_get_uri(view));
        // A load to a port the engine refuses commits an empty page in its place and reports nothing: it fails
        // when that page has ended.
        if (url == "about:blank" && !std::exchange(self->m_blankAsked, false)) {
            self->m_refused = true;
            break;
        }
        self->m_blankAsked = false;
        self->m_shownUrl = url;
        self->m_client.loadCommitted(url);
        break;
    }
    case WEBKIT_LOAD_FINISHED:
        self->cancelTimeout();
        if (std::exchange(self->m_refused, false)) {
            GError* refused = g_error_new_literal(WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT,
                "Not allowed to use restricted network port");
            foundation::Error failure = self->errorFor(refused);
            g_error_free(refused);
            self->m_failed = false;
            self->m_client.loadFailed(failure);
            break;
        }
        // A failed load also ends here, after load-failed reported it.
        if (!std::exchange(self->m_failed, false))
            self->m_client.loadFinished();
        break;
    case WEBKIT_LOAD_REDIRECTED:
        break;
    }
}

gboolean GtkWebPage::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data)
{
    auto* self = static_cast<GtkWebPage*>(data);
    foundation::Error failure = self->errorFor(error);
    self->cancelTimeout();
    self->m_timedOut = false;
    self->m_failed = true;
    self->m_client.loadFailed(failure);
    // No error page: the page stays as it was.
    return TRUE;
}

void GtkWebPage::onProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data)
{
    // The engine reports no end for a load whose process is gone: it would wait for ever. A page it showed is
    // gone too, though the view keeps its address and title.
    auto* self = static_cast<GtkWebPage*>(data);
    self->m_processEnded = true;
    self->closeDialogs();
    self->finishAllBackground();
    bool waiting = !self->m_decisions.empty();
    for (auto& [id, decision] : self->m_decisions) {
        if (decision)
            g_object_unref(decision);
    }
    self->m_decisions.clear();
    self->m_newWindowLoads.clear();
    bool loading = webkit_web_view_is_loading(view) || waiting;
    if (!loading && self->m_shownUrl.empty())
        return;
    self->cancelTimeout();
    self->m_timedOut = false;
    self->m_failed = false;
    foundation::Error failure = foundation::urlError(foundation::UrlErrorCode::Unknown,
        reason == WEBKIT_WEB_PROCESS_CRASHED ? "The page's web process crashed."
            : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "The page's web process ran out of memory."
                                                                 : "The page's web process was ended.");
    if (loading)
        self->m_client.loadFailed(failure);
    else
        self->m_client.pageLost(failure);
}

foundation::Error GtkWebPage::errorFor(const GError* error) const
{
    using foundation::UrlErrorCode;
    std::string message = error && error->message ? error->message : "unknown error";
    if (!error)
        return foundation::urlError(UrlErrorCode::Unknown, message);
    if (error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_CANCELLED) {
        if (m_timedOut)
            return foundation::urlError(UrlErrorCode::TimedOut, "The request timed out.");
        return foundation::urlError(UrlErrorCode::Cancelled, "The load was cancelled.");
    }
    if (error->domain == WEBKIT_POLICY_ERROR && error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)
        return { foundation::webKitErrorDomain, static_cast<int>(foundation::WebKitErrorCode::FrameLoadInterruptedByPolicyChange),
            "Frame load interrupted" };
    if (error->domain == WEBKIT_POLICY_ERROR && error->code == WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT)
        return { foundation::webKitErrorDomain, static_cast<int>(foundation::WebKitErrorCode::CannotUseRestrictedPort), message };
    if (error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL)
        return foundation::urlError(UrlErrorCode::UnsupportedUrl, "unsupported URL: " + message);
    if (error->domain == G_RESOLVER_ERROR)
        return foundation::urlError(UrlErrorCode::CannotFindHost, "A server with the specified hostname could not be found: " + message);
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_CONNECTION_REFUSED:
            return foundation::urlError(UrlErrorCode::CannotConnectToHost, "Could not connect to the server: " + message);
        case G_IO_ERROR_TIMED_OUT:
            return foundation::urlError(UrlErrorCode::TimedOut, "The request timed out.");
        case G_IO_ERROR_HOST_NOT_FOUND:
        case G_IO_ERROR_HOST_UNREACHABLE:
            return foundation::urlError(UrlErrorCode::CannotFindHost, "A server with the specified hostname could not be found: " + message);
        case G_IO_ERROR_NETWORK_UNREACHABLE:
            return foundation::urlError(UrlErrorCode::NotConnectedToInternet, "The Internet connection appears to be offline: " + message);
        case G_IO_ERROR_CONNECTION_CLOSED:
            return foundation::urlError(UrlErrorCode::NetworkConnectionLost, "The network connection was lost: " + message);
        default:
            break;
        }
    }
    if (error->domain == G_TLS_ERROR)
        return foundation::urlError(UrlErrorCode::SecureConnectionFailed, "A secure connection could not be made: " + message);
    return foundation::urlError(UrlErrorCode::Unknown, message);
}

void GtkWebPage::startTimeout(double seconds)
{
    cancelTimeout();
    m_timedOut = false;
    if (!(seconds > 0))
        return;
    guint milliseconds = static_cast<guint>(std::min(seconds, 86400.0) * 1000);
    m_timeoutSource = g_timeout_add(milliseconds, onLoadTimedOut, this);
}

void GtkWebPage::cancelTimeout()
{
    if (m_timeoutSource)
        g_source_remove(m_timeoutSource);
    m_timeoutSource = 0;
}

gboolean GtkWebPage::onLoadTimedOut(gpointer data)
{
    auto* self = static_cast<GtkWebPage*>(data);
    self->m_timeoutSource = 0;
    if (webkit_web_view_is_loading(self->m_view)) {
        self->m_timedOut = true;
        // This ends the load (its requests and its parsing), not a script the page runs: the web process stops a
        // script at its own limit of processor time, whatever the load.
        webkit_web_view_stop_loading(self->m_view);
    }
    return G_SOURCE_REMOVE;
}

namespace {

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

}

struct GtkWebPage::BackgroundEvaluation {
    std::uint64_t id;
    // The page while it lives.
    std::weak_ptr<GtkWebPage*> page;
};

void GtkWebPage::onBackgroundEvaluated(GObject* object, GAsyncResult* asyncResult, gpointer data)
{
    std::unique_ptr<BackgroundEvaluation> evaluation(static_cast<BackgroundEvaluation*>(data));
    GError* error = nullptr;
    if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(object), asyncResult, &error))
        g_object_unref(value);
    auto handle = evaluation->page.lock();
    GtkWebPage* self = handle ? *handle : nullptr;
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

void GtkWebPage::finishBackground(std::uint64_t id)
{
    auto found = m_backgroundDone.find(id);
    if (found == m_backgroundDone.end())
        return;
    auto done = std::move(found->second);
    m_backgroundDone.erase(found);
    if (done)
        done();
}

void GtkWebPage::finishAllBackground()
{
    // One by one: a call may send another script, which belongs to the next document.
    auto ending = std::exchange(m_backgroundDone, {});
    for (auto& [id, done] : ending) {
        if (done)
            done();
    }
}

ui::WebScriptResult GtkWebPage::evaluate(std::string_view script, double timeoutSeconds)
{
    if (m_engine.waitsForDialog()) {
        ui::WebScriptResult waiting;
        waiting.message = "the page waits for the answer to a dialog";
        return waiting;
    }
    auto start = std::chrono::steady_clock::now();
    auto evaluation = std::make_shared<Evaluation>();
    webkit_web_view_evaluate_javascript(m_view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
        nullptr, finishEvaluation, std::make_unique<std::shared_ptr<Evaluation>>(evaluation).release());
    // The web process stops the script at its limit (of the script's processor time) and answers; one that has
    // not a moment past that in real time is stuck, or starved by a busy machine, and is ended.
    bool answered = m_engine.runUntil([&] { return evaluation->done || m_engine.waitsForDialog(); },
        timeoutSeconds + stuckProcessGraceSeconds);
    if (answered && !evaluation->done) {
        // The script showed a dialog: its value comes after the person's answer, to no one.
        ui::WebScriptResult waiting;
        waiting.message = "the page waits for the answer to a dialog";
        return waiting;
    }
    if (answered) {
        // The engine gives a script it stopped no message of its own.
        if (!evaluation->result.ok && std::chrono::steady_clock::now() - start >= std::chrono::duration<double>(timeoutSeconds))
            evaluation->result.message = "the script did not finish in time";
        return evaluation->result;
    }
    webkit_web_view_terminate_web_process(m_view);
    reload();
    ui::WebScriptResult timedOut;
    timedOut.message = "the script did not finish in time; its web process was ended";
    timedOut.timedOut = true;
    return timedOut;
}

void GtkWebPage::evaluateInBackground(std::string_view body, std::function<void()> done)
{
    // GLib holds the evaluation until its callback takes it back; the page holds what to call at its end, which
    // comes with the answer or when the document goes away, whichever is first.
    std::uint64_t id = m_nextBackground++;
    m_backgroundDone.emplace(id, std::move(done));
    webkit_web_view_call_async_javascript_function(m_view, body.data(), static_cast<gssize>(body.size()), nullptr,
        nullptr, nullptr, nullptr, onBackgroundEvaluated, std::make_unique<BackgroundEvaluation>(BackgroundEvaluation { id, m_handle }).release());
}

void GtkWebPage::sendButton(GdkEventType type, double x, double y)
{
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_view));
    if (!window)
        return;
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(m_view)));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    GdkEvent* event = gdk_event_new(type);
    event->any.window = GDK_WINDOW(g_object_ref(window));
    event->any.send_event = TRUE;
    if (type == GDK_MOTION_NOTIFY) {
        event->motion.time = GDK_CURRENT_TIME;
        event->motion.x = x;
        event->motion.y = y;
        event->motion.x_root = x;
        event->motion.y_root = y;
    } else {
        event->button.time = GDK_CURRENT_TIME;
        event->button.x = x;
        event->button.y = y;
        event->button.x_root = x;
        event->button.y_root = y;
        event->button.button = 1;
        event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
    }
    if (pointer) {
        gdk_event_set_device(event, pointer);
        gdk_event_set_source_device(event, pointer);
    }
    gtk_widget_event(GTK_WIDGET(m_view), event);
    gdk_event_free(event);
}

void GtkWebPage::click(double x, double y)
{
    sendButton(GDK_MOTION_NOTIFY, x, y);
    sendButton(GDK_BUTTON_PRESS, x, y);
    sendButton(GDK_BUTTON_RELEASE, x, y);
    // The engine passes the page a mouse event only once the page answered the one before, and the page answers a
    // script after what was sent before it: three answers, and the page has had the move, the press and the
    // release with its click, whatever the run loop's clock.
    for (int event = 0; event < 3; ++event) {
        if (!awaitPageAnswer(1))
            return;
    }
}

bool GtkWebPage::awaitPageAnswer(double seconds)
{
    if (m_engine.waitsForDialog())
        return false;
    auto evaluation = std::make_shared<Evaluation>();
    webkit_web_view_evaluate_javascript(m_view, "0", -1, nullptr, nullptr, nullptr, finishEvaluation,
        std::make_unique<std::shared_ptr<Evaluation>>(evaluation).release());
    m_engine.runUntil([&] { return evaluation->done || m_engine.waitsForDialog(); }, seconds);
    return evaluation->done;
}

}

namespace webkit {

struct GtkWebPage::DelayedCall {
    GtkWebPage* page;
    guint source = 0;
};

void GtkWebPage::runAfter(double seconds, std::function<void()> fn)
{
    // GLib owns the call until it drops the source.
    auto* call = std::make_unique<DelayedCall>(DelayedCall { this }).release();
    guint milliseconds = static_cast<guint>(std::clamp(seconds, 0.0, 86400.0) * 1000);
    call->source = g_timeout_add_full(G_PRIORITY_DEFAULT, milliseconds, onDelayedCall, call,
        [](gpointer data) { std::unique_ptr<DelayedCall> owned(static_cast<DelayedCall*>(data)); });
    m_delayedCalls.emplace(call->source, std::move(fn));
}

gboolean GtkWebPage::onDelayedCall(gpointer data)
{
    auto* call = static_cast<DelayedCall*>(data);
    auto found = call->page->m_delayedCalls.find(call->source);
    if (found != call->page->m_delayedCalls.end()) {
        auto fn = std::move(found->second);
        call->page->m_delayedCalls.erase(found);
        if (fn)
            fn();
    }
    return G_SOURCE_REMOVE;
}

}
