/*
 * Points graphics::Image's bundle directory at the main bundle, then runs the shared
 * ui::Application with a fresh shared AppDelegate and hands that delegate back.
 */
#include "app/PortalApplication.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"

namespace app {

std::shared_ptr<AppDelegate> launchApplication(const foundation::Value& launchOptions)
{
    // Named pictures come from the same bundle as the configuration files.
    auto bundlePath = foundation::Bundle::mainBundle().bundlePath().string();
    // Set only when it differs.
    if (graphics::Image::bundleDirectory() != bundlePath)
        graphics::Image::setBundleDirectory(bundlePath);
    auto delegate = std::make_shared<AppDelegate>();
    ui::Application::sharedApplication().run(delegate, launchOptions);
    return delegate;
}

}
