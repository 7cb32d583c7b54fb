#pragma once

#include "app/AppDelegate.h"
#include "app/RequestTimeout.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "support/Simulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace testing_app {

inline std::filesystem::path launchFixture()
{
    return std::filesystem::path(PORTAL_SOURCE_DIR) / "tests/fixtures/applaunch";
}

// Replaces one file of the simulator's bundle before the launch.
inline void writeBundleFile(const support::Simulator& simulator, const std::string& name, const std::string& contents)
{
    std::ofstream(simulator.bundle() / name, std::ios::binary | std::ios::trunc) << contents;
}

// Replaces the bundle's settings file with these settings, in order.
inline void writeSettings(const support::Simulator& simulator, const std::vector<std::pair<std::string, std::string>>& settings)
{
    std::string file = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n";
    for (const auto& [name, value] : settings)
        file += "  <string name=\"" + name + "\">" + value + "</string>\n";
    writeBundleFile(simulator, "strings.xml", file + "</resources>\n");
}

inline std::string navigationFile(const std::string& items)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<navigation>\n" + items + "</navigation>\n";
}

// Request time-outs a tenth as long while it lives (1.5 s for 15 s, 0.5 s for 5 s), or `factor` times as long, so
// that a server answering after a few seconds stands in for one that never answers.
class ShortRequestTimeouts {
public:
    explicit ShortRequestTimeouts(double factor = 0.1) { RequestTimeout::setScale(factor); }
    ~ShortRequestTimeouts() { RequestTimeout::setScale(1); }
    ShortRequestTimeouts(const ShortRequestTimeouts&) = delete;
    ShortRequestTimeouts& operator=(const ShortRequestTimeouts&) = delete;
};

// The seconds `action` holds the main thread.
template<typename Action>
double secondsHeld(Action&& action)
{
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline std::shared_ptr<AppDelegate> launchApp(support::Simulator& simulator, foundation::Value launchOptions = {})
{
    auto delegate = std::make_shared<AppDelegate>();
    EXPECT_TRUE(simulator.launch(delegate, std::move(launchOptions)));
    return delegate;
}

// A later launch in the same home: the process ends and starts again.
inline std::shared_ptr<AppDelegate> relaunchApp(support::Simulator& simulator, foundation::Value launchOptions = {})
{
    ui::Application::sharedApplication().reset();
    foundation::UserDefaults::resetStandard();
    return launchApp(simulator, std::move(launchOptions));
}

// The objects of the "urlclick" posts while it lives.
class UrlClickRecorder {
public:
    UrlClickRecorder()
        : m_observation(foundation::NotificationCenter::defaultCenter().addObserver("urlclick", nullptr,
              [this](const foundation::Notification& notification) { m_objects.push_back(foundation::describe(notification.object)); }))
    {
    }
    std::vector<std::string> take() { return std::exchange(m_objects, {}); }

private:
    std::vector<std::string> m_objects;
    foundation::Observation m_observation;
};

}
