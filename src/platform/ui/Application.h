#pragma once

#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/BitMask.h"
#include "platform/ui/InterfaceOrientation.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Window;

enum class RemoteNotificationType : unsigned {
    None = 0,
    Badge = 1 << 0,
    Sound = 1 << 1,
    Alert = 1 << 2,
    NewsstandContentAvailability = 1 << 3,
};
template<>
struct EnableBitMask<RemoteNotificationType> : std::true_type { };

enum class ApplicationState { Active, Inactive, Background };
enum class StatusBarAnimation { None, Fade, Slide };
enum class StatusBarStyle { Default, LightContent, BlackTranslucent, BlackOpaque };

// The running application: its delegate (owned), its windows, the addresses it asked the system to open, the
// badge, push registration and the status bar. The device events the shell and tests raise go through here to
// the delegate. Process-wide; main thread only.
class Application {
public:
    static Application& sharedApplication();

    static constexpr double statusBarHeight = 20;

    // Posted on the default notification centre with the matching delegate calls.
    static constexpr const char* willResignActiveNotification = "ApplicationWillResignActiveNotification";
    static constexpr const char* didEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";
    static constexpr const char* willEnterForegroundNotification = "ApplicationWillEnterForegroundNotification";
    static constexpr const char* didBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
    static constexpr const char* willTerminateNotification = "ApplicationWillTerminateNotification";
    static constexpr const char* didReceiveMemoryWarningNotification = "ApplicationDidReceiveMemoryWarningNotification";
    static constexpr const char* deviceOrientationDidChangeNotification = "DeviceOrientationDidChangeNotification";

    std::shared_ptr<ApplicationDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { m_delegate = std::move(delegate); }
    // Makes `delegate` the delegate and launches: didFinishLaunchingWithOptions, then applicationDidBecomeActive.
    // The caller drives the run loop afterwards. Returns the launch's answer.
    bool run(std::shared_ptr<ApplicationDelegate> delegate, foundation::Value launchOptions = {});

    // Records the address and answers whether the device has something that opens its scheme.
    bool openURL(std::string_view url);
    bool canOpenURL(std::string_view url) const;
    // Every address asked for, in order, openable or not.
    const std::vector<std::string>& openedURLs() const { return m_openedURLs; }

    int applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(int badge) { m_badge = badge; }

    // Records the types and answers on the run loop with the device's push token (or its registration error).
    void registerForRemoteNotificationTypes(RemoteNotificationType types);
    RemoteNotificationType enabledRemoteNotificationTypes() const { return m_notificationTypes; }
    // How often registration was asked for.
    int remoteNotificationRegistrations() const { return m_registrations; }
    void cancelAllLocalNotifications() { ++m_localNotificationCancels; }
    int localNotificationCancels() const { return m_localNotificationCancels; }

    std::shared_ptr<Window> keyWindow() const { return m_keyWindow.lock(); }
    // The live windows, oldest first.
    std::vector<std::shared_ptr<Window>> windows() const;
    void registerWindow(const std::shared_ptr<Window>& window);
    void setKeyWindow(const std::shared_ptr<Window>& window) { m_keyWindow = window; }

    ApplicationState applicationState() const { return m_state; }
    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden, StatusBarAnimation animation = StatusBarAnimation::None);
    void setStatusBarHidden(bool hidden, bool animated);
    StatusBarStyle statusBarStyle() const { return m_statusBarStyle; }
    void setStatusBarStyle(StatusBarStyle style, bool animated = false);
    // The status bar in the main screen's portrait coordinates, along the edge that is the interface's top
    // (20 points wide and the screen's height in landscape); empty while hidden.
    graphics::Rect statusBarFrame() const;
    // The key window's interface orientation.
    InterfaceOrientation statusBarOrientation() const;
    bool isNetworkActivityIndicatorVisible() const { return m_networkActivity; }
    void setNetworkActivityIndicatorVisible(bool visible) { m_networkActivity = visible; }

    // Device events, as the system delivers them to the delegate.
    void enterBackground();
    void enterForeground();
    void terminate();
    // The delegate first, then every controller of the windows.
    void receiveMemoryWarning();
    // The phone is turned: the device takes the orientation, the notification is posted, and every window
    // turns its interface when its front-most controller accepts (Window::rotate).
    void changeDeviceOrientation(DeviceOrientation orientation);
    void receiveRemoteNotification(const foundation::Value& userInfo);
    // The push service's answer to a registration: the device token, or why there is none.
    void receiveDeviceToken(const foundation::Data& token);
    void failRemoteNotificationRegistration(const std::string& error);
    // An address another application hands over; the delegate's answer.
    bool openIncomingURL(const std::string& url, const std::string& sourceApplication = {},
        const foundation::Value& annotation = {});

    // For tests: drops the delegate, windows, opened addresses and every answer still pending.
    void reset();

private:
    Application() = default;

    std::shared_ptr<ApplicationDelegate> m_delegate;
    std::vector<std::weak_ptr<Window>> m_windows;
    std::weak_ptr<Window> m_keyWindow;
    std::vector<std::string> m_openedURLs;
    int m_badge = 0;
    RemoteNotificationType m_notificationTypes = RemoteNotificationType::None;
    int m_registrations = 0;
    int m_localNotificationCancels = 0;
    ApplicationState m_state = ApplicationState::Inactive;
    bool m_statusBarHidden = false;
    StatusBarStyle m_statusBarStyle = StatusBarStyle::Default;
    bool m_networkActivity = false;
    // Answers scheduled before a reset() are dropped.
    unsigned long m_generation = 0;
};

}
