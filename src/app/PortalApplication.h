#pragma once

#include "app/AppDelegate.h"

#include <memory>

namespace app {

// Launches the application through the shared ui::Application with a new AppDelegate and returns that delegate.
// The caller has set the sandbox home, the device and the main bundle's folder (foundation::Bundle) before, and
// drives the main run loop afterwards. Main thread.
std::shared_ptr<AppDelegate> launchApplication(const foundation::Value& launchOptions = {});

}
