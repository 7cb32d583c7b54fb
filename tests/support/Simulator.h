#pragma once

#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/Device.h"
#include "support/WaitCeiling.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class ApplicationDelegate;
class View;
class ViewController;
class Window;
}

namespace support {

// The phone a test runs on; applied to ui::Device when the simulator starts (tests may change the device later).
struct DeviceProfile {
    std::string systemVersion = "7.0";
    ui::ScreenMode screenMode = ui::ScreenMode::Size640x1136;
};

// A test's phone: a fresh sandbox home in a temporary folder, a bundle copied from a fixture folder, a device
// profile, the virtual clock with the test thread as the main thread, and the user's gestures and questions
// through driver::DeviceDriver. A failed step records a test failure and returns false. Everything process-wide is
// reset on destruction, so tests stay independent. One at a time.
class Simulator {
public:
    // `bundleFixture`: a folder whose contents are copied as the bundle (tests name it from PORTAL_SOURCE_DIR);
    // empty for an empty bundle.
    explicit Simulator(DeviceProfile profile = {}, const std::filesystem::path& bundleFixture = {});
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    const std::filesystem::path& home() const { return m_home; }
    const std::filesystem::path& bundle() const { return m_bundle; }
    ui::Device& device();

    // Runs the application with `delegate` (didFinishLaunching and didBecomeActive), then settles.
    bool launch(std::shared_ptr<ui::ApplicationDelegate> delegate, foundation::Value launchOptions = {});
    // A main-screen window with `root` as its root controller, made key and visible.
    std::shared_ptr<ui::Window> showController(std::shared_ptr<ui::ViewController> root);
    std::shared_ptr<ui::Window> window() const;

    bool tap(double x, double y);
    bool tapText(std::string_view text);
    bool tapTag(int tag);
    bool drag(graphics::Point from, graphics::Point to, double seconds = 0.3);
    bool longPress(graphics::Point point, double seconds);
    bool type(std::string_view text);
    bool pullDown();
    bool pullUp();
    bool scrollTo(int row);
    bool pickImage(const std::filesystem::path& imageFile);
    bool pickCancel();
    bool scanImage(const std::filesystem::path& imageFile);
    bool scanCancel();
    void rotate(ui::DeviceOrientation orientation);
    void memoryWarning();
    // Device events: the push service's registration and messages, the push token or its failure, a remote
    // notification, the background and the return to the front.
    bool pushRegister(const std::string& clientId);
    bool pushMessage(const std::string& messageId, const std::string& payload);
    bool apnsToken(std::string_view hex);
    void apnsFail();
    bool remoteNotification(std::string_view json);
    void background();
    void foreground();

    void wait(double seconds);
    // Waits for the background work; running animations go on (the shell's settle lets them end).
    void settle();
    bool waitFor(std::string_view text, double seconds = waitCeiling);

    std::vector<ui::AlertSnapshot> alerts() const;
    bool alertTap(std::string_view title);
    const std::vector<std::string>& openedURLs() const;

    // The key window as one line of JSON; `all` keeps hidden views.
    std::string tree(bool all = false) const;
    std::string screen() const;
    // The screen outline against tests/golden/NAME.txt (see support::Golden).
    testing::AssertionResult screenMatchesGolden(const std::string& name) const;
    // The front-most visible view showing `text`; nullptr (and a failure) when none does.
    ui::View* findView(std::string_view text) const;
    std::vector<ui::View*> findViewsOfClass(std::string_view className) const;

private:
    std::filesystem::path m_root;
    std::filesystem::path m_home;
    std::filesystem::path m_bundle;
    std::shared_ptr<ui::Window> m_window;
};

}
