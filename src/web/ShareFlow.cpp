/*
 * Builds share content for the application's web pages and hands it to the share kit's action
 * sheet, which reports each result in an alert. sharePage reads a download link from the settings
 * and shows a toast when the user defaults do not hold a login. It then calls share with content
 * built by content(). withSiteAddress is a rewrite a share delegate can apply to the text before
 * publishing: it appends the configured site address. Everything here creates or changes views and
 * alerts, so it runs on the main thread.
 */
#include "web/ShareFlow.h"

#include "app/ScreenSupport.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/ShareKit.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"

namespace ShareFlow {

kits::ShareContent content(std::string text, std::string title, std::string link, std::string description,
    std::string image, kits::ShareMediaType mediaType, const std::string& unitText)
{
    kits::ShareContent content;
    content.content = std::move(text);
    content.defaultContent = "请添加分享内容";
    content.image = std::move(image);
    content.title = std::move(title);
    content.url = std::move(link);
    content.description = std::move(description);
    content.mediaType = mediaType;
    content.smsText = unitText + content.url;
    content.copyText = unitText + content.url;
    // The copy unit reuses content.image, because `image` was moved into it above.
    content.copyImage = content.image;
    return content;
}

void share(kits::ShareContent content, std::weak_ptr<kits::ShareViewDelegate> delegate)
{
    using kits::ShareType;
    // The delegate is held weakly, so the sheet does not keep the page that asked for it alive.
    kits::ShareOptions options { "分享", std::move(delegate) };
    kits::ShareAuthOptions auth;
    auth.autoAuth = true;
    auth.powerByHidden = true;
    auth.viewStyle = 2;
    kits::ShareKit::shared().showShareActionSheet(
        { ShareType::SinaWeibo, ShareType::TencentWeibo, ShareType::QZone, ShareType::WeChatSession,
            ShareType::WeChatTimeline, ShareType::Sms, ShareType::Copy },
        std::move(content), std::move(options), auth,
        [](kits::ShareType, kits::ShareState state, const kits::ShareError* error) {
            // Only Success and Fail show an alert; any other state shows nothing. A failure
            // without an error object shows an empty message.
            if (state == kits::ShareState::Success)
                ui::AlertView::create("提示", "分享成功", {}, "返回")->show();
            else if (state == kits::ShareState::Fail)
                ui::AlertView::create("提示", error ? error->description : std::string(), {}, "返回")->show();
        });
}

void sharePage(const std::string& pageTitle, const std::string& downloadBaseKey, ui::View& pageView,
    std::weak_ptr<kits::ShareViewDelegate> delegate)
{
    auto config = app::settings();
    // Without its base the download address would lead nowhere: it is left out.
    auto base = app::shownText(config[downloadBaseKey]);
    auto link = base.empty() ? std::string() : base + "/DownLoad.aspx?id=" + app::shownText(config["appsid"]);
    // The toast shows when the key is missing or holds anything but "yes". The share goes ahead
    // either way.
    if (foundation::UserDefaults::standard().stringForKey("loginSuccess") != std::optional<std::string>("yes"))
        showNotLoggedInToast(pageView);
    share(content(pageTitle, pageTitle, link, "", "", kits::ShareMediaType::News, pageTitle), std::move(delegate));
}

void showNotLoggedInToast(ui::View& pageView)
{
    auto toast = ui::Label::create({ 0, 0, 250, 50 });
    toast->setBackgroundColor(graphics::Color::black());
    toast->setTextColor(graphics::Color::white());
    toast->setTextAlignment(ui::TextAlignment::Center);
    toast->setText("没有登录,不能获得积分哦。");
    toast->layer().setCornerRadius(10);
    toast->setClipsToBounds(true);
    // The toast is centred across the page and sits 70 points above its vertical middle.
    toast->setCenter({ pageView.bounds().width() / 2, pageView.bounds().height() / 2 - 70 });
    toast->setAlpha(0);
    pageView.addSubview(toast);
    // Each animation step holds only a weak reference and checks it, so a toast whose page went
    // away is skipped.
    std::weak_ptr<ui::View> weak = toast;
    ui::View::animate(1.0, [weak] {
        if (auto view = weak.lock())
            view->setAlpha(1);
    }, [weak](bool) {
        // The fade-out starts from the fade-in's completion whether or not that finished. The
        // toast is removed only after the fade-out.
        ui::View::animate(5.0, [weak] {
            if (auto view = weak.lock())
                view->setAlpha(0);
        }, [weak](bool) {
            if (auto view = weak.lock())
                view->removeFromSuperview();
        });
    });
}

kits::ShareContent withSiteAddress(kits::ShareContent content, const std::string& separator)
{
    auto site = app::shownText(app::settings()["siteaddress"]);
    // An empty site address leaves the text unchanged, with no separator added.
    if (!site.empty())
        content.content = content.content + separator + site;
    return content;
}

}
