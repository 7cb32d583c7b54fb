#pragma once

#include "platform/foundation/UrlRequest.h"
#include "platform/ui/WebViewNavigationType.h"

#include <optional>
#include <string>

namespace ui {
class NavigationController;
}

// What the application's web pages share: the image-tap script and the rules for the navigations it and the
// page's links make.
namespace WebPageRules {

// The script run after every finished load: a tap on any picture sets the page's location to "qroprotocol:"
// followed by the picture's resolved address.
std::string createJavaScript();

// The picture address of a navigation that the image-tap script made ("qroprotocol:" followed by an http or https
// address), or nothing.
std::optional<std::string> tappedPicture(const std::string& address);

// The link rule: anything but a clicked link loads in place, and so do clicked links of two characters or fewer
// and "tel:" links; any other clicked link opens the secondary page (titled "sss") on `navigation` and is refused.
bool followLinkRule(const foundation::UrlRequest& request, ui::WebViewNavigationType type,
    ui::NavigationController* navigation);

}
