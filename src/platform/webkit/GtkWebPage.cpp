#include "platform/webkit/GtkWebPage.h"

#include "platform/webkit/GtkWebEngine.h"

#include <algorithm>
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

}

GtkWebPage::GtkWebPage(GtkWebEngine& engine, ui::WebPageClient& client)
    : m_engine(engine)
    , m_client(client)
    , m_loads(client)
    , m_scripts(engine, client)
{
    takeView();
}

void GtkWebPage::takeView()
{
    m_window = m_engine.takeIdleWindow();
    if (m_window) {
        m_view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(m_window)));
        m_loads.viewTaken(m_view, ViewOrigin::Reused);
    } else {
        m_window = gtk_offscreen_window_new();
        m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", m_engine.keptView(), "settings",
            m_engine.settings(), nullptr));
        gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
        m_loads.viewTaken(m_view, ViewOrigin::New);
    }
    m_scripts.viewTaken(m_view);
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
    gtk_widget_destroy(m_window);
    m_processEnded = false;
    takeView();
}

GtkWebPage::~GtkWebPage()
{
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
    // A view whose process ended has a process of its own since: it would not share the others'. The engine keeps a
    // session storage per view, which the page's session ends with: cleared from the shown document when that
    // reaches all of it, else the view goes.
    if (m_processEnded || !m_loads.sessionInShownOrigin()) {
        gtk_widget_destroy(m_window);
        return;
    }
    webkit_web_view_evaluate_javascript(m_view, "try { sessionStorage.clear(); } catch (e) {}", -1, nullptr, nullptr,
        nullptr, nullptr, nullptr);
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
    m_loads.loadAsked(url);
    webkit_web_view_load_uri(m_view, url.c_str());
    m_loads.startTimeout(timeoutSeconds);
}

void GtkWebPage::reload()
{
    m_loads.navigationAsked();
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
    auto end = [this, stop = m_loads.stopped()] { m_loads.stopAnswered(stop); };
    evaluateInBackground("", end);
    runAfter(staleDecisionSeconds, end);
}

void GtkWebPage::goBack()
{
    if (!canGoBack())
        return;
    m_loads.navigationAsked();
    webkit_web_view_go_back(m_view);
}

bool GtkWebPage::canGoBack() const
{
    // The history went with the process.
    return !m_processEnded && webkit_web_view_can_go_back(m_view) && !m_loads.backIsFloor();
}

bool GtkWebPage::isLoading() const { return webkit_web_view_is_loading(m_view); }

std::string GtkWebPage::url() const
{
    if (m_processEnded)
        return m_loads.shownUrl();
    return m_loads.url();
}

std::string GtkWebPage::title() const { return m_loads.inherited() ? std::string() : text(webkit_web_view_get_title(m_view)); }

gboolean GtkWebPage::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
{
    auto* self = static_cast<GtkWebPage*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return FALSE;
    if (self->m_loads.refusesStale()) {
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
    if (described.type == ui::WebViewNavigationType::BackForward && self->m_loads.targetBeyondFloor()) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    self->m_loads.navigationDecided(described.url);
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
    if (described.url.empty() || described.url == "about:blank" || self->m_loads.refusesStale())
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

void GtkWebPage::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    auto* self = static_cast<GtkWebPage*>(data);
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        self->m_loads.started();
        break;
    case WEBKIT_LOAD_COMMITTED:
        self->m_scripts.documentEnded();
        self->m_loads.committed();
        break;
    case WEBKIT_LOAD_FINISHED:
        self->m_loads.finished();
        break;
    case WEBKIT_LOAD_REDIRECTED:
        break;
    }
}

gboolean GtkWebPage::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data)
{
    static_cast<GtkWebPage*>(data)->m_loads.failed(error);
    // No error page: the page stays as it was.
    return TRUE;
}

void GtkWebPage::onProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data)
{
    auto* self = static_cast<GtkWebPage*>(data);
    self->m_processEnded = true;
    self->closeDialogs();
    self->m_scripts.documentEnded();
    bool waiting = !self->m_decisions.empty();
    for (auto& [id, decision] : self->m_decisions) {
        if (decision)
            g_object_unref(decision);
    }
    self->m_decisions.clear();
    self->m_newWindowLoads.clear();
    self->m_loads.processEnded(reason, webkit_web_view_is_loading(view) || waiting);
}

ui::WebScriptResult GtkWebPage::evaluate(std::string_view script, double timeoutSeconds)
{
    ui::WebScriptResult result = m_scripts.evaluate(script, timeoutSeconds);
    if (result.timedOut)
        reload();
    return result;
}

void GtkWebPage::evaluateInBackground(std::string_view body, std::function<void()> done)
{
    m_scripts.evaluateInBackground(body, std::move(done));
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
        if (!m_scripts.awaitAnswer(1))
            return;
    }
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
