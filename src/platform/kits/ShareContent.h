#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kits {

// What the share sheet can send to.
enum class ShareType { SinaWeibo, TencentWeibo, QZone, WeChatSession, WeChatTimeline, Sms, Copy };
enum class ShareState { Begin, Success, Fail, Cancel };
// The kit's media types, by the numbers its callers use.
enum class ShareMediaType { Text = 0, Image = 1, News = 2 };

struct ShareError {
    int code = 0;
    std::string description;
};

// One share: what every service receives, and the texts of the SMS and copy units.
struct ShareContent {
    std::string content;
    std::string defaultContent;
    // Picture address, empty for none.
    std::string image;
    std::string title;
    std::string url;
    std::string description;
    ShareMediaType mediaType = ShareMediaType::Text;
    std::optional<std::string> smsText;
    std::optional<std::string> copyText;
    std::string copyImage;
};

class ShareViewDelegate;

struct ShareOptions {
    std::string title;
    // Asked for the content right before each publish (weak).
    std::weak_ptr<ShareViewDelegate> viewDelegate;
};

// How the kit would authorise with a service; recorded only, as no service account is configured here.
struct ShareAuthOptions {
    bool autoAuth = true;
    bool powerByHidden = false;
    int viewStyle = 0;
};

using ShareResultHandler = std::function<void(ShareType, ShareState, const ShareError*)>;

// The share-sheet name of a service.
std::string shareTypeName(ShareType type);

}
