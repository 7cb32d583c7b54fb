#pragma once

// How long the application lets a request run. The phone ends an application whose main thread stops answering for
// long, so a request the user waits for gives up after standard(), and the launch's own requests, made before the
// first screen shows, after launch(). Any thread.
class RequestTimeout {
public:
    static double standard();
    static double launch();

    // Multiplies both (1 by default), so that a test can stand in for a server that never answers with one that
    // answers late.
    static void setScale(double factor);
};
