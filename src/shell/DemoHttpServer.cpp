#include "shell/DemoHttpServer.h"

#include <dlfcn.h>
#include <filesystem>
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
        // By its path beside the program first: under AddressSanitizer dlopen is called from the sanitizer's
        // library, so the program's own run path is not searched.
        std::error_code ignored;
        const auto beside = std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path() / moduleName;
        void* module = ::dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module)
            module = ::dlopen(moduleName, RTLD_NOW | RTLD_LOCAL);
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
