#pragma once

#include <functional>
#include <optional>
#include <string>

namespace ui {

// An X server of the process's own for the web engine when DISPLAY is unset: Xvfb on a free display number, no
// TCP, a fresh cookie that only this process holds, in a folder named after the process. The server and its folder
// go when the process ends: through stop() on an orderly end; on SIGINT, SIGTERM and SIGHUP (foundation::
// EndingSignals) the folder goes before the process ends by the signal, and the server with it; a folder left by a
// process that is gone (killed outright) is removed by the next start. The server runs in a process group of its
// own, so that a terminal's signal to the program's group does not end it before the program.
class PrivateDisplay {
public:
    // Main thread (the server is tied to the thread that starts it): starts the server and returns at once;
    // false (with error()) when it cannot be started. `beforeStop` runs once on the thread that stops the server,
    // just before: the processes that draw on the display end there.
    static bool start(std::function<void()> beforeStop = {});
    // Any thread: waits until the started server is ready; its display name, or nullopt (with error()).
    static std::optional<std::string> waitUntilReady(double timeoutSeconds = 10);
    // Main thread: points DISPLAY and XAUTHORITY at the ready server, for the engine and its processes.
    static void exportEnvironment();
    static std::string error();
    // Any thread: ends the server and removes its folder. Does nothing when no server was started or it is stopped
    // already.
    static void stop();
};

}
