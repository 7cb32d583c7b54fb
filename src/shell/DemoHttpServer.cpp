#include "shell/DemoHttpServer.h"

#include <dlfcn.h>
#include <filesystem>
#include <mutex>

#ifndef PORTAL_DEMO_HTTP_MODULE
#define PORTAL_DEMO_HTTP_MODULE "libportal_demo_http.so"
#endif

namespace shell {

namespace {

constexpr const char* moduleName = "libportal_demo_http.so";

using Factory = void (*)(std::unique_ptr<DemoHttpServer>&);

// The module next to the program, else where the build put it (a search by name would miss it where a
// sanitizer's dlopen stands between the program and its run path).
void* openModule(std::string& reasons)
{
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    for (const auto& candidate : { error ? std::filesystem::path() : program.parent_path() / moduleName, std::filesystem::path(PORTAL_DEMO_HTTP_MODULE) }) {
        std::error_code missing;
        if (candidate.empty() || !std::filesystem::exists(candidate, missing))
            continue;
        if (void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL))
            return module;
        const char* reason = ::dlerror();
        reasons += std::string(reasons.empty() ? "" : "; ") + (reason ? reason : candidate.c_str());
    }
    return nullptr;
}

}

std::unique_ptr<DemoHttpServer> DemoHttpServer::load(std::string& error)
{
    // Loaded once and never unloaded: the HTTP library's threads and globals outlive any one server.
    static std::once_flag once;
    static Factory factory = nullptr;
    static std::string loadError;
    std::call_once(once, [] {
        std::string reasons;
        void* module = openModule(reasons);
        if (!module) {
            loadError = std::string("cannot load ") + moduleName + ": " + (reasons.empty() ? "not found" : reasons);
            return;
        }
        factory = reinterpret_cast<Factory>(::dlsym(module, "portalCreateDemoHttpServer"));
        if (!factory)
            loadError = std::string(moduleName) + " has no server";
    });
    if (!factory) {
        error = loadError;
        return nullptr;
    }
    std::unique_ptr<DemoHttpServer> server;
    factory(server);
    return server;
}

}
