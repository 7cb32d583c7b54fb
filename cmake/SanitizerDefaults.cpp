// Linked into every program of the sanitizer build: the committed suppression list for the web engine's
// libraries, read by LeakSanitizer at the start (before any environment a test could set).
extern "C" {

__attribute__((visibility("default"))) const char* __lsan_default_options()
{
    return "suppressions=" PORTAL_LSAN_SUPPRESSIONS;
}

}
