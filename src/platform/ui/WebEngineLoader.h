#pragma once

#include <string>

namespace ui {

class WebEngine;

// Loads the web engine once per process: the X display (DISPLAY, or a private Xvfb), the engine module and GTK,
// then makes the engine the main run loop's source. Main thread.
class WebEngineLoader {
public:
    // Starts the display and the module's loading in the background and finishes on the main thread later,
    // so that the first web view is ready sooner. Does nothing once started.
    static void startInBackground();
    // The engine, finished now if need be; nullptr when web views cannot run here (see error()).
    static WebEngine* engine();
    // Why the engine cannot run ("no display for web views: …"); empty while it can.
    static std::string error();
    // Any thread, as the process ends: ends the engine's page processes, then the private display and its files.
    static void shutdown();
};

}
