#pragma once

#include "platform/kits/ShareContent.h"
#include "platform/ui/ActionSheetDelegate.h"

#include <memory>
#include <vector>

namespace kits {

// The share kit's sheet on screen: one button per service; it keeps itself alive until a button is tapped.
class ShareSheet : public ui::ActionSheetDelegate, public std::enable_shared_from_this<ShareSheet> {
public:
    static void show(std::vector<ShareType> types, ShareContent content, ShareOptions options, ShareResultHandler handler);

    void clickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;

private:
    std::vector<ShareType> m_types;
    ShareContent m_content;
    ShareOptions m_options;
    ShareResultHandler m_handler;
    std::shared_ptr<ShareSheet> m_self;
};

}
