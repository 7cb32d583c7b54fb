// Loaded by the engine into its web process, which every page shares: a page's script that runs past the limit (in
// processor time of its thread) is stopped there, so one page cannot hold every other one. The limit comes with
// the extension's start.
#include <JavaScriptCore/JSContextRef.h>
#include <webkit2/webkit-web-extension.h>

extern "C" {
// JavaScriptCore exports these without a public header.
typedef bool (*JSShouldTerminateCallback)(JSContextRef context, void* data);
JS_EXPORT void JSContextGroupSetExecutionTimeLimit(JSContextGroupRef group, double limit,
    JSShouldTerminateCallback callback, void* data);
}

namespace {

double limitSeconds = 10;

bool stopScript(JSContextRef, void*) { return true; }

void onWindowObjectCleared(WebKitScriptWorld*, WebKitWebPage*, WebKitFrame* frame, gpointer)
{
    // Every page's context is in the process's one group: set once, the limit holds for every script of every page,
    // each time it is entered (a timer, an event handler, a script sent by the view).
    static bool set = false;
    if (set)
        return;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    JSGlobalContextRef context = webkit_frame_get_javascript_global_context(frame);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (!context)
        return;
    JSContextGroupSetExecutionTimeLimit(JSContextGetGroup(context), limitSeconds, stopScript, nullptr);
    set = true;
}

}

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension*, const GVariant* data)
{
    if (data && g_variant_is_of_type(const_cast<GVariant*>(data), G_VARIANT_TYPE_DOUBLE))
        limitSeconds = g_variant_get_double(const_cast<GVariant*>(data));
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(onWindowObjectCleared), nullptr);
}
