/*
 * Gives each test a fresh simulated device and drives it through DeviceDriver. The constructor
 * resets the shared run loop and process singletons, applies the device profile and builds a
 * temporary sandbox home and bundle; the destructor waits for background work and undoes all of
 * it. Driver actions report a failed result to gtest through check and return whether they
 * succeeded, so a test can stop on false. screen, tree and the finders read the current window.
 */
#include "support/Simulator.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/kits/PushService.h"
#include "platform/kits/ShareKit.h"
#include "platform/ui/Application.h"
#include "platform/driver/DeviceDriver.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/Golden.h"
#include "support/WaitCeiling.h"

#include <gtest/gtest.h>

#include <random>

namespace support {

namespace {

std::filesystem::path makeTemporaryFolder()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // create_directory returns false for an existing name, so a clash draws a new random
        // number, up to 100 times.
        auto path = std::filesystem::temp_directory_path() / ("portal-sim-" + std::to_string(random()));
        std::error_code error;
        if (std::filesystem::create_directory(path, error))
            return path;
    }
    // The empty path returned here makes the destructor skip remove_all.
    ADD_FAILURE() << "cannot make a temporary folder";
    return {};
}

bool check(const driver::DriveResult& result)
{
    // A non-fatal failure carrying the driver's message; the bool still lets the caller stop.
    if (!result)
        ADD_FAILURE() << result.error;
    return bool(result);
}

// Called at construction and destruction, so singletons left by another test cannot leak into this
// one.
void resetProcessState()
{
    ui::AlertPresenter::reset();
    ui::Application::sharedApplication().reset();
    kits::PushService::shared().reset();
    ui::Pasteboard::reset();
    ui::Device::reset();
    kits::ShareKit::shared().reset();
    ui::View::clearRecordedAnimations();
    ui::View::setAnimationsEnabled(true);
}

}

Simulator::Simulator(DeviceProfile profile, const std::filesystem::path& bundleFixture)
{
    // The run loop adopts this thread before it is reset and before anything that may schedule on
    // it.
    foundation::RunLoop::adoptCurrentThread();
    foundation::RunLoop::main().reset();
    resetProcessState();
    ui::Device& device = ui::Device::current();
    device.setSystemVersion(profile.systemVersion);
    device.setScreenMode(profile.screenMode);

    m_root = makeTemporaryFolder();
    m_home = m_root / "home";
    m_bundle = m_root / "bundle";
    std::error_code error;
    std::filesystem::create_directories(m_bundle, error);
    if (!bundleFixture.empty()) {
        const std::filesystem::path& source = bundleFixture;
        std::filesystem::copy(source, m_bundle, std::filesystem::copy_options::recursive, error);
        if (error)
            ADD_FAILURE() << "cannot copy the bundle fixture " << source << ": " << error.message();
    }
    if (!foundation::Sandbox::setHome(m_home))
        ADD_FAILURE() << "cannot make the sandbox home " << m_home;
    // The standard defaults are reset only once the sandbox home points into the new folder.
    foundation::UserDefaults::resetStandard();
    foundation::Bundle::setMainBundlePath(m_bundle);
    graphics::Image::setBundleDirectory(m_bundle.string());
}

Simulator::~Simulator()
{
    // Waits for background threads before the folders they may use are removed.
    if (!foundation::Thread::waitForIdle(waitCeiling))
        ADD_FAILURE() << "background work still running at the end of the test";
    // The window is released before the singletons that may hold its views are reset.
    m_window.reset();
    resetProcessState();
    foundation::UserDefaults::resetStandard();
    foundation::RunLoop::main().reset();
    graphics::Image::setBundleDirectory({});
    std::error_code error;
    // The error code keeps remove_all from throwing in a destructor.
    if (!m_root.empty())
        std::filesystem::remove_all(m_root, error);
}

ui::Device& Simulator::device() { return ui::Device::current(); }

bool Simulator::launch(std::shared_ptr<ui::ApplicationDelegate> delegate, foundation::Value launchOptions)
{
    bool answer = ui::Application::sharedApplication().run(std::move(delegate), std::move(launchOptions));
    // Lets the launch work run on before the test looks at the screen.
    settle();
    return answer;
}

std::shared_ptr<ui::Window> Simulator::showController(std::shared_ptr<ui::ViewController> root)
{
    // Kept in m_window so the window stays alive until the simulator ends.
    m_window = ui::Window::create();
    m_window->setRootViewController(std::move(root));
    m_window->makeKeyAndVisible();
    return m_window;
}

// The driver's key window, which need not be the one showController made.
std::shared_ptr<ui::Window> Simulator::window() const { return driver::DeviceDriver::keyWindow(); }

bool Simulator::tap(double x, double y) { return check(driver::DeviceDriver::tap({ x, y })); }
bool Simulator::tapText(std::string_view text) { return check(driver::DeviceDriver::tapText(text)); }
bool Simulator::tapTag(int tag) { return check(driver::DeviceDriver::tapTag(tag)); }

bool Simulator::drag(graphics::Point from, graphics::Point to, double seconds)
{
    return check(driver::DeviceDriver::drag(from, to, seconds));
}

bool Simulator::longPress(graphics::Point point, double seconds)
{
    return check(driver::DeviceDriver::longPress(point, seconds));
}

bool Simulator::type(std::string_view text) { return check(driver::DeviceDriver::type(text)); }
bool Simulator::pullDown() { return check(driver::DeviceDriver::pullDown()); }
bool Simulator::pullUp() { return check(driver::DeviceDriver::pullUp()); }
bool Simulator::scrollTo(int row) { return check(driver::DeviceDriver::scrollTo(row)); }
bool Simulator::pickImage(const std::filesystem::path& imageFile) { return check(driver::DeviceDriver::pickImage(imageFile.string())); }
bool Simulator::pickCancel() { return check(driver::DeviceDriver::pickCancel()); }
bool Simulator::scanImage(const std::filesystem::path& imageFile) { return check(driver::DeviceDriver::scanImage(imageFile.string())); }
bool Simulator::scanCancel() { return check(driver::DeviceDriver::scanCancel()); }
void Simulator::rotate(ui::DeviceOrientation orientation) { driver::DeviceDriver::rotate(orientation); }
void Simulator::memoryWarning() { driver::DeviceDriver::memoryWarning(); }

bool Simulator::pushRegister(const std::string& clientId) { return check(driver::DeviceDriver::pushRegister(clientId)); }

bool Simulator::pushMessage(const std::string& messageId, const std::string& payload)
{
    return check(driver::DeviceDriver::pushMessage(messageId, payload));
}

bool Simulator::apnsToken(std::string_view hex) { return check(driver::DeviceDriver::apnsToken(hex)); }
void Simulator::apnsFail() { driver::DeviceDriver::apnsFail(); }
bool Simulator::remoteNotification(std::string_view json) { return check(driver::DeviceDriver::remoteNotification(json)); }
void Simulator::background() { driver::DeviceDriver::background(); }
void Simulator::foreground() { driver::DeviceDriver::foreground(); }

void Simulator::wait(double seconds) { driver::DeviceDriver::wait(seconds); }

void Simulator::settle()
{
    // A test moves the virtual clock itself; a settle that ran it on through the animations would fire its timers.
    if (!driver::DeviceDriver::settle(waitCeiling, driver::RunningAnimations::Leave))
        ADD_FAILURE() << "background work did not settle";
}

bool Simulator::waitFor(std::string_view text, double seconds) { return check(driver::DeviceDriver::waitFor(text, seconds)); }

std::vector<ui::AlertSnapshot> Simulator::alerts() const { return driver::DeviceDriver::alerts(); }

bool Simulator::alertTap(std::string_view title) { return check(driver::DeviceDriver::alertTap(title)); }

const std::vector<std::string>& Simulator::openedURLs() const
{
    return ui::Application::sharedApplication().openedURLs();
}

std::string Simulator::tree(bool all) const
{
    // true includes hidden views in the outline.
    return driver::DeviceDriver::tree(all ? ui::HiddenViews::Include : ui::HiddenViews::Omit);
}

std::string Simulator::screen() const { return driver::DeviceDriver::screen(); }

testing::AssertionResult Simulator::screenMatchesGolden(const std::string& name) const { return Golden::compare(screen(), name); }

ui::View* Simulator::findView(std::string_view text) const
{
    ui::View* view = driver::DeviceDriver::findView(text);
    // Reports a failure but still returns null, so the caller must check it.
    if (!view)
        ADD_FAILURE() << "no visible view shows \"" << text << "\"";
    return view;
}

std::vector<ui::View*> Simulator::findViewsOfClass(std::string_view className) const
{
    // No failure is reported here; an empty list means no views of that class.
    return driver::DeviceDriver::findViewsOfClass(className);
}

}
