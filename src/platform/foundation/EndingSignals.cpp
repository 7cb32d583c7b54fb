#include "platform/foundation/EndingSignals.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoop.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace foundation {

namespace {

constexpr int endingSignals[] = { SIGINT, SIGTERM, SIGHUP };

struct State {
    std::mutex mutex;
    std::vector<std::function<void()>> cleanUps;
    std::once_flag installed;
    std::once_flag cleanedUp;
};

State& state()
{
    static NoDestructor<State> s;
    return s.get();
}

int signalPipe[2] = { -1, -1 };
pid_t signalOwner = -1;

void onSignal(int number)
{
    // A child between fork and exec shares the handler and the pipe: the signal is its own, to end it.
    if (::getpid() != signalOwner) {
        ::signal(number, SIG_DFL);
        ::raise(number);
        return;
    }
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

sigset_t endingSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int number : endingSignals)
        sigaddset(&set, number);
    return set;
}

void runCleanUps()
{
    State& s = state();
    std::vector<std::function<void()>> cleanUps;
    {
        std::lock_guard lock(s.mutex);
        cleanUps = s.cleanUps;
    }
    for (auto cleanUp = cleanUps.rbegin(); cleanUp != cleanUps.rend(); ++cleanUp)
        (*cleanUp)();
}

// Whichever thread comes first cleans up; the other waits for it, so neither ends the process half-way.
void endBy(int number)
{
    std::call_once(state().cleanedUp, runCleanUps);
    std::signal(number, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, number);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(number);
}

void install()
{
    if (::pipe2(signalPipe, O_CLOEXEC) != 0)
        return;
    signalOwner = ::getpid();
    std::thread([] {
        const sigset_t set = endingSignalSet();
        ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        unsigned char number = 0;
        ssize_t got = 0;
        while ((got = ::read(signalPipe[0], &number, 1)) < 0 && errno == EINTR) { }
        if (got != 1)
            return;
        // The clean-ups end processes that the engine on the main thread drives (and would start again), so they
        // run there, between its turns; here only when that thread is held in a blocking wait.
        RunLoop::main().post([number] { endBy(number); });
        std::this_thread::sleep_for(std::chrono::seconds(1));
        endBy(number);
    }).detach();
    for (int number : endingSignals) {
        struct sigaction current {};
        if (::sigaction(number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(number, &action, nullptr);
    }
}

}

void EndingSignals::addCleanUp(std::function<void()> cleanUp)
{
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        s.cleanUps.push_back(std::move(cleanUp));
    }
    std::call_once(s.installed, install);
}

void EndingSignals::blockOnThisThread()
{
    const sigset_t set = endingSignalSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}
