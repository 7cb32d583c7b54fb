#include "platform/webkit/GtkWebEngine.h"

#include "platform/foundation/NoDestructor.h"

#include "platform/webkit/GtkWebPage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace webkit {

namespace {

// The folder the build puts the web process extension in, beside this module.
std::string webProcessExtensions()
{
    Dl_info info {};
    if (!::dladdr(reinterpret_cast<void*>(&webProcessExtensions), &info) || !info.dli_fname)
        return {};
    std::error_code error;
    auto folder = std::filesystem::path(info.dli_fname).parent_path() / "web-process";
    return std::filesystem::is_directory(folder, error) ? folder.string() : std::string();
}

}

GtkWebEngine::GtkWebEngine(const ui::WebEngineConfiguration& configuration)
    : m_configuration(configuration)
{
}

GtkWebEngine* GtkWebEngine::create(const ui::WebEngineConfiguration& configuration, std::string* error)
{
    gdk_set_allowed_backends("x11");
    std::string displayOption = "--display=" + configuration.displayName;
    char program[] = "portal";
    char* arguments[] = { program, displayOption.data(), nullptr };
    int count = 2;
    char** argv = arguments;
    // GTK would take the locale from the environment, and with it the decimal comma into every number written
    // and read: numbers stay in the "C" locale.
    gtk_disable_setlocale();
    if (!gtk_init_check(&count, &argv)) {
        *error = "no display for web views: cannot open display " + configuration.displayName;
        return nullptr;
    }
    static foundation::NoDestructor<GtkWebEngine> engine(configuration);
    return &engine.get();
}

void GtkWebEngine::startWebKit()
{
    if (m_context)
        return;
    // Apart from GTK's start: WebKit's own takes as long again on the main thread.
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-cache-directory", m_configuration.cacheDirectory.c_str(),
        "base-data-directory", m_configuration.dataDirectory.c_str(), nullptr);
    if (!manager)
        g_error("cannot make the web engine's data manager");
    // Pages with a bad certificate fail; there is no way to accept one.
    webkit_website_data_manager_set_tls_errors_policy(manager, WEBKIT_TLS_ERRORS_POLICY_FAIL);
    m_context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    if (!m_context)
        g_error("cannot make the web engine's context");
    webkit_web_context_set_cache_model(m_context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    // Our extension in the web process stops a page's script that runs too long, before it holds every other page.
    const std::string extensions = webProcessExtensions();
    // Without it pages still work; only a runaway script is no longer stopped.
    if (extensions.empty()) {
        g_warning("no web process extension beside the web engine module: scripts run without a time limit");
    } else {
        webkit_web_context_set_web_extensions_directory(m_context, extensions.c_str());
        webkit_web_context_set_web_extensions_initialization_user_data(m_context,
            g_variant_new_double(m_configuration.scriptTimeLimit));
    }

    m_settings = webkit_settings_new();
    webkit_settings_set_user_agent(m_settings, m_configuration.userAgent.c_str());
    webkit_settings_set_hardware_acceleration_policy(m_settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // Files may be read only by pages that were themselves loaded from a file.
    webkit_settings_set_allow_file_access_from_file_urls(m_settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(m_settings, FALSE);
    webkit_settings_set_enable_developer_extras(m_settings, FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(m_settings, FALSE);
    // window.open reaches the delegate as a navigation, as every link does.
    webkit_settings_set_javascript_can_open_windows_automatically(m_settings, TRUE);
    // A closed page's view serves the next page: no document of the closed page may stay behind in it.
    webkit_settings_set_enable_page_cache(m_settings, FALSE);
}

WebKitWebContext* GtkWebEngine::context()
{
    startWebKit();
    return m_context;
}

WebKitSettings* GtkWebEngine::settings()
{
    startWebKit();
    return m_settings;
}

GtkWebEngine::~GtkWebEngine() = default;


std::unique_ptr<ui::WebPage> GtkWebEngine::createPage(ui::WebPageClient& client)
{
    return std::make_unique<GtkWebPage>(*this, client);
}

WebKitWebView* GtkWebEngine::keptView()
{
    if (m_keptView && std::exchange(m_keptProcessEnded, false))
        webkit_web_view_load_uri(m_keptView, "about:blank");
    if (m_keptView)
        return m_keptView;
    // A page of its own would start a web process of its own, which costs as much as the page's whole load; pages
    // related to one view share that view's process and only add a page to it.
    m_keptWindow = gtk_offscreen_window_new();
    m_keptView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context(), "settings", settings(), nullptr));
    gtk_container_add(GTK_CONTAINER(m_keptWindow), GTK_WIDGET(m_keptView));
    g_signal_connect(m_keptView, "web-process-terminated", G_CALLBACK(onKeptProcessTerminated), this);
    webkit_web_view_load_uri(m_keptView, "about:blank");
    return m_keptView;
}

namespace {

// Enough for a page closed while the next one opens.
constexpr std::size_t idleWindowLimit = 2;

WebKitWebView* viewOf(GtkWidget* window) { return WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window))); }

// A view no page holds still hears its last page's dialogs (a before-unload as it goes): each is answered at once,
// since the web process every page shares waits for the answer.
gboolean answerUnheldDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer)
{
    if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
    return TRUE;
}

}

GtkWidget* GtkWebEngine::takeIdleWindow()
{
    auto idle = std::find_if(m_idleWindows.begin(), m_idleWindows.end(),
        [](GtkWidget* window) { return !webkit_web_view_is_loading(viewOf(window)); });
    if (idle == m_idleWindows.end())
        return nullptr;
    GtkWidget* window = *idle;
    m_idleWindows.erase(idle);
    g_signal_handlers_disconnect_by_func(viewOf(window), reinterpret_cast<gpointer>(answerUnheldDialog), nullptr);
    return window;
}

void GtkWebEngine::giveBackWindow(GtkWidget* window)
{
    if (m_idleWindows.size() >= idleWindowLimit) {
        gtk_widget_destroy(window);
        return;
    }
    // The closed page's document goes now, not when the view is next used.
    WebKitWebView* view = viewOf(window);
    g_signal_connect(view, "script-dialog", G_CALLBACK(answerUnheldDialog), nullptr);
    webkit_web_view_stop_loading(view);
    webkit_web_view_set_zoom_level(view, 1);
    webkit_web_view_load_uri(view, "about:blank");
    m_idleWindows.push_back(window);
}

void GtkWebEngine::shutdown()
{
    // The engine stops a page's process only once it has finished starting, so its processes are found as this
    // process's children. The network process draws nothing and is left to finish its writes.
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream children(task.path() / "children");
        pid_t child = 0;
        while (children >> child) {
            std::error_code unreadable;
            const auto program = std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe", unreadable);
            if (!unreadable && program.filename() == "WebKitWebProcess")
                ::kill(child, SIGKILL);
        }
    }
}

void GtkWebEngine::onKeptProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data)
{
    // The shared process ended (a crash, the memory killer, a page's script it could not stop). The next one starts
    // with the next page, not now: a process that keeps ending must not keep us starting one, and a start that
    // fails at once is the engine's end too. The idle views lost their pages with it.
    auto* self = static_cast<GtkWebEngine*>(data);
    for (GtkWidget* window : std::exchange(self->m_idleWindows, {}))
        gtk_widget_destroy(window);
    self->m_keptProcessEnded = true;
}

bool GtkWebEngine::prewarm()
{
    if (!m_context) {
        startWebKit();
        return true;
    }
    if (!m_keptView) {
        keptView();
        return true;
    }
    return false;
}

bool GtkWebEngine::dispatchReady()
{
    bool ran = false;
    for (int i = 0; i < 64 && g_main_context_iteration(nullptr, FALSE); ++i)
        ran = true;
    return ran;
}

void GtkWebEngine::waitAndDispatch(double seconds)
{
    GMainContext* context = g_main_context_default();
    if (!g_main_context_acquire(context))
        return;
    gint priority = 0;
    g_main_context_prepare(context, &priority);
    std::vector<GPollFD> fds(16);
    gint timeout = 0;
    int count;
    while ((count = g_main_context_query(context, priority, &timeout, fds.data(), static_cast<gint>(fds.size())))
        > static_cast<int>(fds.size()))
        fds.resize(static_cast<std::size_t>(count));
    int limit = static_cast<int>(std::ceil(std::clamp(seconds, 0.0, 3600.0) * 1000));
    if (timeout < 0 || timeout > limit)
        timeout = limit;
    GPollFunc poll = g_main_context_get_poll_func(context);
    poll(fds.data(), static_cast<guint>(count), timeout);
    if (g_main_context_check(context, priority, fds.data(), count))
        g_main_context_dispatch(context);
    g_main_context_release(context);
    dispatchReady();
}

void GtkWebEngine::wake() { g_main_context_wakeup(g_main_context_default()); }

bool GtkWebEngine::runUntil(const std::function<bool()>& done, double seconds)
{
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (!done()) {
        double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        waitAndDispatch(left);
    }
    return true;
}

}

extern "C" __attribute__((visibility("default"))) ui::WebEngine* portal_create_web_engine(
    const ui::WebEngineConfiguration& configuration, std::string* error)
{
    return webkit::GtkWebEngine::create(configuration, error);
}
