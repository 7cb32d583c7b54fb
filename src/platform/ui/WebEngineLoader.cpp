#include "platform/ui/WebEngineLoader.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Thread.h"
#include "platform/ui/PrivateDisplay.h"
#include "platform/ui/WebEngine.h"
#include "platform/ui/WebView.h"

#include <condition_variable>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <unistd.h>

#ifndef PORTAL_WEB_ENGINE_MODULE
#define PORTAL_WEB_ENGINE_MODULE "libportal_webkit.so"
#endif

namespace ui {

namespace {

constexpr const char* moduleName = "libportal_webkit.so";

enum class Stage { NotStarted, Preparing, Prepared, Done };

// What the background part hands to the main thread.
struct Preparation {
    CreateWebEngineFunction create = nullptr;
    std::string displayName;
    std::string error;
};

struct State {
    std::mutex mutex;
    std::condition_variable changed;
    Stage stage = Stage::NotStarted;
    Preparation preparation;
    WebEngine* engine = nullptr;
    std::string error;
};

State& state()
{
    static State* s = new State;
    return *s;
}

std::filesystem::path executableFolder()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path.parent_path();
}

// The module next to the program, else where the build put it.
CreateWebEngineFunction loadModule(std::string& error)
{
    std::vector<std::filesystem::path> candidates;
    if (auto folder = executableFolder(); !folder.empty())
        candidates.push_back(folder / moduleName);
    candidates.emplace_back(PORTAL_WEB_ENGINE_MODULE);
    std::string reasons;
    for (const auto& candidate : candidates) {
        std::error_code ignored;
        if (!std::filesystem::exists(candidate, ignored))
            continue;
        void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = ::dlerror();
            reasons += reason ? reason : candidate.string();
            continue;
        }
        if (void* symbol = ::dlsym(handle, createWebEngineSymbol))
            return reinterpret_cast<CreateWebEngineFunction>(symbol);
        reasons += candidate.string() + " has no engine entry";
    }
    error = "the web engine cannot be loaded" + (reasons.empty() ? std::string(": ") + moduleName + " not found" : ": " + reasons);
    return nullptr;
}

// Runs off the main thread: the slow parts that need no GTK.
Preparation prepare(bool privateDisplay)
{
    Preparation result;
    if (privateDisplay) {
        auto display = PrivateDisplay::waitUntilReady();
        if (!display) {
            result.error = PrivateDisplay::error();
            return result;
        }
        result.displayName = *display;
    } else {
        const char* display = std::getenv("DISPLAY");
        result.displayName = display ? display : "";
    }
    result.create = loadModule(result.error);
    return result;
}

bool needsPrivateDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return !display || !*display;
}

// Main thread, once: starts the private display when one is needed, before any thread waits for it.
bool beginPreparing(State& s)
{
    bool privateDisplay = needsPrivateDisplay();
    // The accessibility bus is not there and GTK would wait for it.
    ::setenv("NO_AT_BRIDGE", "1", 1);
    // Nothing of the engine's libraries is written outside the home: no settings database, no shader cache.
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    const auto endEngineProcesses = [&s] {
        std::lock_guard lock(s.mutex);
        if (s.engine)
            s.engine->shutdown();
    };
    if (privateDisplay && !PrivateDisplay::start(endEngineProcesses)) {
        std::lock_guard lock(s.mutex);
        s.preparation.error = PrivateDisplay::error();
        s.stage = Stage::Prepared;
        return false;
    }
    {
        std::lock_guard lock(s.mutex);
        s.stage = Stage::Preparing;
    }
    return privateDisplay;
}

void finishPreparing(State& s, Preparation preparation)
{
    std::lock_guard lock(s.mutex);
    s.preparation = std::move(preparation);
    s.stage = Stage::Prepared;
    s.changed.notify_all();
}

void finishOnMainThread(State& s, bool prewarm)
{
    Preparation preparation;
    {
        std::unique_lock lock(s.mutex);
        s.changed.wait(lock, [&] { return s.stage != Stage::Preparing; });
        if (s.stage == Stage::Done)
            return;
        preparation = s.preparation;
    }
    WebEngine* engine = nullptr;
    std::string error = preparation.error;
    if (preparation.create) {
        if (needsPrivateDisplay())
            PrivateDisplay::exportEnvironment();
        WebEngineConfiguration configuration;
        configuration.displayName = preparation.displayName;
        configuration.userAgent = WebView::defaultUserAgent();
        if (foundation::Sandbox::hasHome()) {
            configuration.cacheDirectory = (foundation::Sandbox::caches() / "WebKit").string();
            configuration.dataDirectory = (foundation::Sandbox::home() / "Library" / "WebKit").string();
        } else {
            auto scratch = std::filesystem::temp_directory_path() / ("portal-webkit-" + std::to_string(::getpid()));
            configuration.cacheDirectory = (scratch / "Caches").string();
            configuration.dataDirectory = (scratch / "Data").string();
        }
        engine = preparation.create(configuration, &error);
    }
    if (engine) {
        foundation::RunLoop::main().setSource(engine);
        if (prewarm)
            engine->prewarm();
    } else {
        foundation::Log::log("web views cannot run: ", error);
    }
    std::lock_guard lock(s.mutex);
    s.engine = engine;
    s.error = engine ? std::string() : error;
    s.stage = Stage::Done;
}

}

void WebEngineLoader::startInBackground()
{
    foundation::RunLoop::assertMainThread();
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.stage != Stage::NotStarted)
            return;
    }
    bool privateDisplay = beginPreparing(s);
    {
        std::lock_guard lock(s.mutex);
        if (s.stage != Stage::Preparing) {
            foundation::RunLoop::main().post([&s] { finishOnMainThread(s, true); });
            return;
        }
    }
    foundation::Thread::detach([&s, privateDisplay] {
        finishPreparing(s, prepare(privateDisplay));
        foundation::RunLoop::main().post([&s] { finishOnMainThread(s, true); });
    });
}

WebEngine* WebEngineLoader::engine()
{
    foundation::RunLoop::assertMainThread();
    State& s = state();
    Stage stage;
    {
        std::lock_guard lock(s.mutex);
        stage = s.stage;
        if (stage == Stage::Done)
            return s.engine;
    }
    if (stage == Stage::NotStarted) {
        bool privateDisplay = beginPreparing(s);
        std::unique_lock lock(s.mutex);
        if (s.stage == Stage::Preparing) {
            lock.unlock();
            finishPreparing(s, prepare(privateDisplay));
        }
    }
    finishOnMainThread(s, false);
    std::lock_guard lock(s.mutex);
    return s.engine;
}

void WebEngineLoader::shutdown()
{
    PrivateDisplay::stop();
}

std::string WebEngineLoader::error()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.error;
}

}
