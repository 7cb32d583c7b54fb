/*
 * Runs a simulated application singleton covering lifecycle state, the status bar, windows, URL
 * opening and remote notifications. Each event goes first to the delegate and then, for lifecycle
 * events, out through the default notification center. Callers drive events such as
 * enterBackground or receiveMemoryWarning directly, and reset() returns everything to a fresh
 * state. A generation counter lets reset() void push registration replies already queued on the
 * main run loop. Windows are held weakly and pruned once they expire.
 */
#include "platform/ui/Application.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Thread.h"
#include "platform/ui/Device.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>

namespace ui {

namespace {

std::string_view schemeOf(std::string_view url)
{
    auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return {};
    std::string_view scheme = url.substr(0, colon);
    bool valid = std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
    return valid ? scheme : std::string_view {};
}

void post(const char* name) { foundation::NotificationCenter::defaultCenter().post(name); }

void warnControllers(ViewController& controller)
{
    // Holds the controller alive through its own callback. The children are copied before the
    // loop, so a callback that changes them does not disturb it. A presented controller is warned
    // only through the controller that presented it.
    auto protector = controller.shared_from_this();
    controller.didReceiveMemoryWarning();
    auto children = controller.childViewControllers();
    for (auto& child : children)
        warnControllers(*child);
    if (ViewController* presented = controller.presentedViewController(); presented && presented->presentingViewController() == &controller)
        warnControllers(*presented);
}

}

Application& Application::sharedApplication()
{
    static foundation::NoDestructor<Application> application { Application() };
    return application.get();
}

bool Application::run(std::shared_ptr<ApplicationDelegate> delegate, foundation::Value launchOptions)
{
    if (foundation::Sandbox::hasHome()) {
        // Nothing of this run has written yet, so a temporary file from before now is one an earlier run left; a
        // second's margin, since file times come from a clock that runs a tick behind. In the background: a home
        // with many cached pictures takes a while to walk.
        const auto before = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(1);
        foundation::Thread::global([before] { foundation::Sandbox::removeStaleTemporaryFiles(before); });
    }
    m_delegate = std::move(delegate);
    // A local copy keeps the delegate alive even if a callback replaces it. With no delegate,
    // launching counts as successful.
    auto keep = m_delegate;
    bool answer = keep ? keep->didFinishLaunchingWithOptions(*this, launchOptions) : true;
    m_state = ApplicationState::Active;
    if (keep)
        keep->applicationDidBecomeActive(*this);
    post(didBecomeActiveNotification);
    return answer;
}

bool Application::canOpenURL(std::string_view url) const
{
    std::string_view scheme = schemeOf(url);
    return !scheme.empty() && Device::current().canOpenScheme(scheme);
}

bool Application::openURL(std::string_view url)
{
    // Every request is recorded, even one whose scheme the device cannot open.
    m_openedURLs.emplace_back(url);
    return canOpenURL(url);
}

void Application::registerForRemoteNotificationTypes(RemoteNotificationType types)
{
    m_notificationTypes = types;
    ++m_registrations;
    // The reply arrives on a later main-loop turn. If reset() ran in the meantime, the generation
    // differs and the stale reply is dropped.
    unsigned long generation = m_generation;
    foundation::RunLoop::main().post([this, generation] {
        if (generation != m_generation)
            return;
        const Device& device = Device::current();
        // A configured error takes precedence over the token.
        if (device.pushRegistrationError())
            failRemoteNotificationRegistration(*device.pushRegistrationError());
        else
            receiveDeviceToken(device.pushToken());
    });
}

std::vector<std::shared_ptr<Window>> Application::windows() const
{
    std::vector<std::shared_ptr<Window>> live;
    for (const auto& weak : m_windows) {
        // Only windows still alive are returned, in registration order.
        if (auto window = weak.lock())
            live.push_back(std::move(window));
    }
    return live;
}

void Application::registerWindow(const std::shared_ptr<Window>& window)
{
    // Expired entries are pruned first, and a window already listed is not added again.
    std::erase_if(m_windows, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : m_windows) {
        if (weak.lock() == window)
            return;
    }
    m_windows.push_back(window);
}

void Application::setStatusBarHidden(bool hidden, StatusBarAnimation) { m_statusBarHidden = hidden; }

void Application::setStatusBarHidden(bool hidden, bool animated)
{
    setStatusBarHidden(hidden, animated ? StatusBarAnimation::Fade : StatusBarAnimation::None);
}

void Application::setStatusBarStyle(StatusBarStyle style, bool) { m_statusBarStyle = style; }

graphics::Rect Application::statusBarFrame() const
{
    // Example for a W by H screen and bar height h: upside down the bar is the bottom strip (0,
    // H-h, W, h); landscape left it is the right strip (W-h, 0, h, H); landscape right it is the
    // left strip; portrait reaches the top strip through the final return.
    if (m_statusBarHidden)
        return {};
    graphics::Size screen = Device::current().mainScreenBounds().size;
    switch (statusBarOrientation()) {
    case InterfaceOrientation::Portrait:
        break;
    case InterfaceOrientation::PortraitUpsideDown:
        return { 0, screen.height - statusBarHeight, screen.width, statusBarHeight };
    case InterfaceOrientation::LandscapeLeft:
        return { screen.width - statusBarHeight, 0, statusBarHeight, screen.height };
    case InterfaceOrientation::LandscapeRight:
        return { 0, 0, statusBarHeight, screen.height };
    }
    return { 0, 0, screen.width, statusBarHeight };
}

InterfaceOrientation Application::statusBarOrientation() const
{
    // Follows the key window, and is portrait when there is none.
    auto window = keyWindow();
    return window ? window->interfaceOrientation() : InterfaceOrientation::Portrait;
}

void Application::changeDeviceOrientation(DeviceOrientation orientation)
{
    // The device orientation is set and announced before the windows rotate, so handlers already
    // see the new value.
    Device::current().setOrientation(orientation);
    post(deviceOrientationDidChangeNotification);
    for (const auto& window : windows())
        window->rotate(interfaceOrientationFor(orientation));
}

void Application::enterBackground()
{
    auto delegate = m_delegate;
    // Only an active app passes through Inactive, with willResignActive sent first. From Inactive
    // it goes straight to Background.
    if (m_state == ApplicationState::Active) {
        m_state = ApplicationState::Inactive;
        if (delegate)
            delegate->applicationWillResignActive(*this);
        post(willResignActiveNotification);
    }
    m_state = ApplicationState::Background;
    if (delegate)
        delegate->applicationDidEnterBackground(*this);
    post(didEnterBackgroundNotification);
}

void Application::enterForeground()
{
    auto delegate = m_delegate;
    // willEnterForeground is sent only when coming from Background. An inactive app goes straight
    // to Active.
    if (m_state == ApplicationState::Background) {
        m_state = ApplicationState::Inactive;
        if (delegate)
            delegate->applicationWillEnterForeground(*this);
        post(willEnterForegroundNotification);
    }
    m_state = ApplicationState::Active;
    if (delegate)
        delegate->applicationDidBecomeActive(*this);
    post(didBecomeActiveNotification);
}

void Application::terminate()
{
    if (auto delegate = m_delegate)
        delegate->applicationWillTerminate(*this);
    post(willTerminateNotification);
}

void Application::receiveMemoryWarning()
{
    if (auto delegate = m_delegate)
        delegate->applicationDidReceiveMemoryWarning(*this);
    post(didReceiveMemoryWarningNotification);
    // The delegate and the notification come before the controllers, which are warned from each
    // live window's root down.
    for (const auto& window : windows()) {
        if (ViewController* root = window->rootViewController())
            warnControllers(*root);
    }
}

void Application::receiveRemoteNotification(const foundation::Value& userInfo)
{
    if (auto delegate = m_delegate)
        delegate->didReceiveRemoteNotification(*this, userInfo);
}

void Application::receiveDeviceToken(const foundation::Data& token)
{
    if (auto delegate = m_delegate)
        delegate->didRegisterForRemoteNotificationsWithDeviceToken(*this, token);
}

void Application::failRemoteNotificationRegistration(const std::string& error)
{
    if (auto delegate = m_delegate)
        delegate->didFailToRegisterForRemoteNotificationsWithError(*this, error);
}

bool Application::openIncomingURL(const std::string& url, const std::string& sourceApplication,
    const foundation::Value& annotation)
{
    auto delegate = m_delegate;
    // With no delegate, an incoming URL is not handled.
    return delegate && delegate->openURL(*this, url, sourceApplication, annotation);
}

void Application::reset()
{
    // Bumping the generation voids any push registration reply still queued.
    ++m_generation;
    m_delegate.reset();
    m_windows.clear();
    m_keyWindow.reset();
    m_openedURLs.clear();
    m_badge = 0;
    m_notificationTypes = RemoteNotificationType::None;
    m_registrations = 0;
    m_localNotificationCancels = 0;
    m_state = ApplicationState::Inactive;
    m_statusBarHidden = false;
    m_statusBarStyle = StatusBarStyle::Default;
    m_networkActivity = false;
}

}
