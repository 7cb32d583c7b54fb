// Linked into every program of the sanitizer build: the committed leak suppressions for the web engine's
// libraries, read by the sanitizers at the start (before any environment a test could set).
extern "C" {

__attribute__((visibility("default"))) const char* __lsan_default_options()
{
    return "suppressions=" PORTAL_LSAN_SUPPRESSIONS;
}

__attribute__((visibility("default"))) const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}

}
