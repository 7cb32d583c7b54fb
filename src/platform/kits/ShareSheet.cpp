/*
 * Puts the share action sheet on the key window and turns a tapped button back into a ShareType by
 * its title, then hands a copy of the content to ShareKit::publish. Nothing else owns the sheet
 * object, so it holds a strong reference to itself from show until its first button callback.
 */
#include "platform/kits/ShareSheet.h"

#include "platform/kits/ShareKit.h"
#include "platform/kits/ShareViewDelegate.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace kits {

// These titles are also how clickedButtonAtIndex finds the picked type, so two types must never
// share a name.
std::string shareTypeName(ShareType type)
{
    switch (type) {
    case ShareType::SinaWeibo:
        return "新浪微博";
    case ShareType::TencentWeibo:
        return "腾讯微博";
    case ShareType::QZone:
        return "QQ空间";
    case ShareType::WeChatSession:
        return "微信好友";
    case ShareType::WeChatTimeline:
        return "微信朋友圈";
    case ShareType::Sms:
        return "短信";
    case ShareType::Copy:
        return "复制";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

void ShareSheet::show(std::vector<ShareType> types, ShareContent content, ShareOptions options, ShareResultHandler handler)
{
    auto sheet = std::make_shared<ShareSheet>();
    std::vector<std::string> names;
    for (auto type : types)
        names.push_back(shareTypeName(type));
    sheet->m_types = std::move(types);
    sheet->m_content = std::move(content);
    sheet->m_options = std::move(options);
    sheet->m_handler = std::move(handler);
    // The self-reference keeps the sheet alive while only the action sheet knows of it.
    sheet->m_self = sheet;
    auto actionSheet = ui::ActionSheet::create(sheet->m_options.title, sheet, "取消", std::nullopt, std::move(names));
    auto window = ui::Application::sharedApplication().keyWindow();
    actionSheet->showInView(window.get());
}

void ShareSheet::clickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex)
{
    // Moved into a local so the sheet lets go of itself when this call returns, after publish has
    // run.
    auto self = std::move(m_self);
    if (buttonIndex == sheet.cancelButtonIndex())
        return;
    auto title = sheet.buttonTitleAtIndex(buttonIndex);
    // Matched by title rather than by index, so the cancel button's position does not matter; the
    // first type with that title wins.
    for (auto type : m_types) {
        if (!title || shareTypeName(type) != *title)
            continue;
        // A copy, so the delegate rewrites only this publish and m_content stays as shown.
        ShareContent content = m_content;
        if (auto delegate = m_options.viewDelegate.lock())
            content = delegate->willPublishContent(std::move(content), type);
        ShareKit::shared().publish(type, std::move(content), m_handler);
        return;
    }
}

}
