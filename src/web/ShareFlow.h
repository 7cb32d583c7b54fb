#pragma once

#include "platform/kits/ShareContent.h"

#include <memory>
#include <string>

namespace ui {
class View;
}

// The share flow of the application's web pages: the seven services in their order, the kit's options, and the
// result alerts ("分享成功" or the error's description). Main thread.
namespace ShareFlow {

// The content with its SMS and copy units ("%@%@" of `unitText` and the link; the copy unit carries the picture).
kits::ShareContent content(std::string text, std::string title, std::string link, std::string description,
    std::string image, kits::ShareMediaType mediaType, const std::string& unitText);

void share(kits::ShareContent content, std::weak_ptr<kits::ShareViewDelegate> delegate);

// The share of a plain web page: text, title and units are the page title, the link is the download page of the
// application under the setting `downloadBaseKey` (never with a key), no picture, no description; the toast comes
// with the sheet when the user is logged out.
void sharePage(const std::string& pageTitle, const std::string& downloadBaseKey, ui::View& pageView,
    std::weak_ptr<kits::ShareViewDelegate> delegate);

// The toast of a share made while logged out: "没有登录,不能获得积分哦。", fading in over 1 s and out over 5 s.
void showNotLoggedInToast(ui::View& pageView);

// The publish hook: the text followed by `separator` and the configured site address.
kits::ShareContent withSiteAddress(kits::ShareContent content, const std::string& separator);

}
