/*
 * Loads the demo HTTP module on the first load() and builds servers from the factory the module
 * exports.
 */
#include "shell/DemoHttpServer.h"

#include "platform/foundation/LoadableModule.h"

#include <mutex>

#ifndef PORTAL_DEMO_HTTP_MODULE
// The build may name where the module lies; otherwise the plain file name is used.
#define PORTAL_DEMO_HTTP_MODULE "libportal_demo_http.so"
#endif

namespace shell {

namespace {

constexpr const char* moduleName = "libportal_demo_http.so";

using Factory = void (*)(std::unique_ptr<DemoHttpServer>&);

}

std::unique_ptr<DemoHttpServer> DemoHttpServer::load(std::string& error)
{
    // Loaded once and never unloaded: the HTTP library's threads and globals outlive any one server.
    static std::once_flag once;
    static Factory factory = nullptr;
    static std::string loadError;
    // A failed load is remembered too: later calls get the same error without trying again.
    std::call_once(once, [] {
        const auto entry = foundation::LoadableModule::open(
            foundation::LoadableModule::candidates(moduleName, PORTAL_DEMO_HTTP_MODULE), "portalCreateDemoHttpServer");
        factory = reinterpret_cast<Factory>(entry.symbol);
        if (!factory)
            loadError = std::string("cannot load ") + moduleName + ": " + entry.error;
    });
    if (!factory) {
        error = loadError;
        return nullptr;
    }
    std::unique_ptr<DemoHttpServer> server;
    // Each call creates a fresh server from the same factory.
    factory(server);
    return server;
}

}
