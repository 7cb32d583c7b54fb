#include "shell/DemoHttpServer.h"

#include <dlfcn.h>
#include <mutex>

namespace shell {

namespace {

constexpr const char* moduleName = "libportal_demo_http.so";

using Factory = std::unique_ptr<DemoHttpServer> (*)();

}

std::unique_ptr<DemoHttpServer> DemoHttpServer::load(std::string& error)
{
    // Loaded once and never unloaded: the HTTP library's threads and globals outlive any one server.
    static std::once_flag once;
    static Factory factory = nullptr;
    static std::string loadError;
    std::call_once(once, [] {
        void* module = ::dlopen(moduleName, RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* reason = ::dlerror();
            loadError = std::string("cannot load ") + moduleName + ": " + (reason ? reason : "unknown reason");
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
    return factory();
}

}
