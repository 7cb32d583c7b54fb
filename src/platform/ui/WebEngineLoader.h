#pragma once

#include <functional>
#include <string>

namespace ui {

class WebEngine;

// Loads the web engine once per process: the X display (DISPLAY, or a private Xvfb), the engine module and GTK,
// then makes the engine the main run loop's source. Main thread.
class WebEngineLoader {
public:
    // Starts the display and the module's loading in the background; the rest runs on the main thread in steps
    // between turns of the main run loop (a posted call or a touch waits for one step, not for the whole start).
    // Does nothing once started.
    static void startInBackground();
    // Calls `ready` with the engine (nullptr when web views cannot run here) once it has started, at once when it
    // has; starts it in the background if need be. Main thread.
    static void whenStarted(std::function<void(WebEngine*)> ready);
    // The engine, finished now if need be (the calls waiting in whenStarted run first); nullptr when web views
    // cannot run here (see error()).
    static WebEngine* engine();
    // Why the engine cannot run ("no display for web views: …"); empty while it can.
    static std::string error();
    // Any thread, as the process ends: with a private display, ends the engine's page processes that draw on it,
    // then the display and its files; on the session's display it ends nothing.
    static void shutdown();
    // Any thread, as the process ends: ends every process of the engine (pages and network) and waits until they
    // are gone (10 s at most), for a caller about to remove the folders they write into.
    static void endProcesses();
};

}
