/*
 * Free functions the web pages share: the injected image-tap script, the parser for the navigation
 * that script causes, and the link rule a page's should-start-load callback returns.
 */
#include "web/WebPageRules.h"

#include "platform/foundation/TextUtil.h"
#include "platform/ui/NavigationController.h"
#include "web/DFOnepageViewController.h"

namespace WebPageRules {

std::string createJavaScript()
{
    return "(function() {"
           " var images = document.getElementsByTagName('img');"
           " for (var i = 0; i < images.length; i++) {"
           "  images[i].onclick = function() { document.location = 'qroprotocol:' + this.src; };"
           " }"
           "})();";
}

std::optional<std::string> tappedPicture(const std::string& address)
{
    auto parts = foundation::split(address, ":");
    if (parts.size() < 2 || parts[0] != "qroprotocol" || (parts[1] != "http" && parts[1] != "https"))
        return std::nullopt;
    return address.substr(address.find(':') + 1);
}

bool followLinkRule(const foundation::UrlRequest& request, ui::WebViewNavigationType type,
    ui::NavigationController* navigation)
{
    if (type != ui::WebViewNavigationType::LinkClicked)
        return true;
    const std::string& address = request.url;
    // The length is counted in code points, not bytes.
    if (foundation::codePointCount(address) <= 2 || foundation::hasPrefix(address, "tel:"))
        return true;
    // With a null navigation the link is still refused and nothing opens.
    if (navigation)
        navigation->pushViewController(DFOnepageViewController::create("sss", address), true);
    return false;
}

}
