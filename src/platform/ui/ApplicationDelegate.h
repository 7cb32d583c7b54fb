#pragma once

#include "platform/foundation/Value.h"

#include <string>

namespace ui {

class Application;

// What the application object tells the application; every method is optional. Owned by the Application.
// Main thread; remote-notification registration answers arrive on the run loop.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool didFinishLaunchingWithOptions(Application&, const foundation::Value&) { return true; }
    virtual bool handleOpenURL(Application&, const std::string&) { return false; }
    // The default hands the address to handleOpenURL.
    virtual bool openURL(Application& application, const std::string& url, const std::string&, const foundation::Value&)
    {
        return handleOpenURL(application, url);
    }
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(Application&, const foundation::Data&) { }
    virtual void didFailToRegisterForRemoteNotificationsWithError(Application&, const std::string&) { }
    virtual void didReceiveRemoteNotification(Application&, const foundation::Value&) { }
    virtual void applicationWillResignActive(Application&) { }
    virtual void applicationDidEnterBackground(Application&) { }
    virtual void applicationWillEnterForeground(Application&) { }
    virtual void applicationDidBecomeActive(Application&) { }
    virtual void applicationWillTerminate(Application&) { }
    virtual void applicationDidReceiveMemoryWarning(Application&) { }
};

}
