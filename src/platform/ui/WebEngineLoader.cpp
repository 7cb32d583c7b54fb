#include "platform/ui/WebEngineLoader.h"

#include "platform/foundation/EndingSignals.h"
#include "platform/foundation/LoadableModule.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/PendingWork.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Thread.h"
#include "platform/ui/PrivateDisplay.h"
#include "platform/ui/WebEngine.h"
#include "platform/ui/WebView.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sstream>
#include <sys/syscall.h>
#include <utility>
#include <vector>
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

// The run loop's source while the engine starts: each turn of the loop runs one step of the start.
class Starter final : public foundation::RunLoopSource {
public:
    bool dispatchReady() override;
    void waitAndDispatch(double seconds) override;
    void wake() override;
};

struct State {
    std::mutex mutex;
    std::condition_variable changed;
    Stage stage = Stage::NotStarted;
    Preparation preparation;
    std::string error;
    // Set on the main thread under the mutex (the exit handler reads it elsewhere); read there without it.
    WebEngine* engine = nullptr;
    // Guarded by the mutex.
    bool woken = false;
    // The rest belongs to the main thread.
    bool created = false;
    Starter starter;
    std::optional<foundation::PendingWork> work;
    std::vector<std::function<void(WebEngine*)>> waiting;
};

State& state()
{
    static foundation::NoDestructor<State> s;
    return s.get();
}

CreateWebEngineFunction loadModule(std::string& error)
{
    const auto entry = foundation::LoadableModule::open(
        foundation::LoadableModule::candidates(moduleName, PORTAL_WEB_ENGINE_MODULE), createWebEngineSymbol);
    if (!entry.symbol)
        error = "the web engine cannot be loaded: " + entry.error;
    return reinterpret_cast<CreateWebEngineFunction>(entry.symbol);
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

WebEngineConfiguration configurationFor(const Preparation& preparation)
{
    WebEngineConfiguration configuration;
    configuration.displayName = preparation.displayName;
    configuration.userAgent = WebView::defaultUserAgent();
    configuration.scriptTimeLimit = WebView::scriptTimeout;
    if (foundation::Sandbox::hasHome()) {
        configuration.cacheDirectory = (foundation::Sandbox::caches() / "WebKit").string();
        configuration.dataDirectory = (foundation::Sandbox::home() / "Library" / "WebKit").string();
    } else {
        auto scratch = std::filesystem::temp_directory_path() / ("portal-webkit-" + std::to_string(::getpid()));
        configuration.cacheDirectory = (scratch / "Caches").string();
        configuration.dataDirectory = (scratch / "Data").string();
    }
    return configuration;
}

// The main thread's part, once the background part is done, one step a call: GTK, each part of the engine, then the
// pages that wait. Returns false when nothing was left to do.
bool finishStep(State& s)
{
    Preparation preparation;
    {
        std::lock_guard lock(s.mutex);
        if (s.stage != Stage::Prepared)
            return false;
        preparation = s.preparation;
    }
    if (!s.created) {
        s.created = true;
        std::string error = preparation.error;
        WebEngine* engine = nullptr;
        if (preparation.create) {
            if (needsPrivateDisplay())
                PrivateDisplay::exportEnvironment();
            // The engine starts its processes from this thread: a terminal's Ctrl-C then does not end them under
            // the engine, which would start them again while the process cleans up.
            foundation::EndingSignals::blockOnThisThread();
            engine = preparation.create(configurationFor(preparation), &error);
        }
        if (!engine)
            foundation::Log::log("web views cannot run: ", error);
        std::lock_guard lock(s.mutex);
        s.engine = engine;
        s.error = engine ? std::string() : error;
        return true;
    }
    if (s.engine && s.engine->prewarm())
        return true;
    foundation::RunLoop::main().setSource(s.engine);
    {
        std::lock_guard lock(s.mutex);
        s.stage = Stage::Done;
    }
    s.work.reset();
    auto waiting = std::exchange(s.waiting, {});
    for (auto& ready : waiting)
        ready(s.engine);
    return true;
}

void finishNow(State& s)
{
    {
        std::unique_lock lock(s.mutex);
        s.changed.wait(lock, [&] { return s.stage != Stage::Preparing; });
    }
    while (finishStep(s)) { }
}

bool Starter::dispatchReady() { return finishStep(state()); }

void Starter::waitAndDispatch(double seconds)
{
    State& s = state();
    {
        std::unique_lock lock(s.mutex);
        s.changed.wait_for(lock, std::chrono::duration<double>(std::max(0.0, seconds)), [&] {
            return s.stage != Stage::Preparing || std::exchange(s.woken, false);
        });
    }
    dispatchReady();
}

void Starter::wake()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.woken = true;
    s.changed.notify_all();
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
    // Settle waits for the engine; its steps run between turns of the main loop, not in one long stretch.
    s.work.emplace();
    foundation::RunLoop::main().setSource(&s.starter);
    bool privateDisplay = beginPreparing(s);
    {
        std::lock_guard lock(s.mutex);
        if (s.stage != Stage::Preparing)
            return;
    }
    foundation::Thread::detach([&s, privateDisplay] {
        finishPreparing(s, prepare(privateDisplay));
        foundation::RunLoop::main().wakeUp();
    });
}

void WebEngineLoader::whenStarted(std::function<void(WebEngine*)> ready)
{
    foundation::RunLoop::assertMainThread();
    State& s = state();
    bool done;
    {
        std::lock_guard lock(s.mutex);
        done = s.stage == Stage::Done;
    }
    if (done) {
        ready(s.engine);
        return;
    }
    s.waiting.push_back(std::move(ready));
    startInBackground();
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
    finishNow(s);
    return s.engine;
}

void WebEngineLoader::endProcesses()
{
    // The engine's processes are this process's children. A pidfd names each one even once the engine's child
    // watch has reaped it, and becomes readable when it has ended.
    std::vector<int> ending;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const auto children = foundation::Sandbox::readTextFile(task.path() / "children");
        std::istringstream pids(children.value_or(""));
        pid_t child = 0;
        while (pids >> child) {
            const int process = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
            if (process < 0)
                continue;
            std::error_code unreadable;
            const auto program = std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe", unreadable);
            if (!unreadable && program.filename().string().starts_with("WebKit")
                && ::syscall(SYS_pidfd_send_signal, process, SIGKILL, nullptr, 0) == 0) {
                ending.push_back(process);
            } else {
                ::close(process);
            }
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (const int process : ending) {
        pollfd ended { process, POLLIN, 0 };
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (::poll(&ended, 1, static_cast<int>(std::max<std::int64_t>(0, left.count()))) >= 0 || errno != EINTR)
                break;
        }
        ::close(process);
    }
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
