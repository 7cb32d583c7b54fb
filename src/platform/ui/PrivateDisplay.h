#pragma once

#include <optional>
#include <string>

namespace ui {

// An X server of the process's own for the web engine when DISPLAY is unset: Xvfb on a free display number, no
// TCP, a fresh cookie that only this process holds. It ends with the process.
class PrivateDisplay {
public:
    // Main thread (the server is tied to the thread that starts it): starts the server and returns at once;
    // false (with error()) when it cannot be started.
    static bool start();
    // Any thread: waits until the started server is ready; its display name, or nullopt (with error()).
    static std::optional<std::string> waitUntilReady(double timeoutSeconds = 10);
    // Main thread: points DISPLAY and XAUTHORITY at the ready server, for the engine and its processes.
    static void exportEnvironment();
    static std::string error();
};

}
