#pragma once

#include "platform/kits/ShareContent.h"

namespace kits {

// The publish hook of a share: the delegate may rewrite the content right before it goes out.
class ShareViewDelegate {
public:
    virtual ~ShareViewDelegate() = default;
    virtual ShareContent willPublishContent(ShareContent content, ShareType) { return content; }
};

}
