/*
 * Builds and drives the settings side panel. viewDidLoad lays out an optional login head and the
 * item rows in the right-hand 180 points, and each opening, when the head is shown, refreshes it
 * from a blocking login request. The item buttons dispatch by tag to the about view, the update
 * check or the code scan. The clear-cache button goes through a confirming alert whose answer
 * deletes what lies under the caches folder on a background thread, after which the main thread
 * reports it and recomputes the size. The scan presents a reader whose overlay line a repeating
 * timer moves until stopScan, and the read text is opened as an address or shown as a business
 * card.
 */
#include "menu/RQLeftViewController.h"

#include "QrCode/BusinessCard.h"
#include "QrCode/BusinessCardViewController.h"
#include "account/YRKLoginRequest.h"
#include "account/YRKStoredPassword.h"
#include "account/YRKUsercenterViewController.h"
#include "app/AppDelegate.h"
#include "app/RequestTimeout.h"
#include "app/ScreenSupport.h"
#include "app/VersionReply.h"
#include "menu/Uaboutview.h"
#include "navigation/VarexTabBarController.h"
#include "platform/foundation/JsonReader.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/TextUtil.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/kits/SideMenuContainer.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <sys/stat.h>

#include <cstdio>

using foundation::describe;
using foundation::Value;
using graphics::Color;
using graphics::Font;
using graphics::Image;
using ui::ControlEvent;
using ui::ControlState;

namespace {

// Compared with the "Text" of the login reply's first "error" entry; any other text, or no reply,
// shows the logged-out head.
constexpr const char* loginSucceeded = "登录成功";
constexpr const char* loginPrompt = "立即登录";
constexpr const char* defaultHead = "touxiang.png";
// The scan line moves 2 points every 0.02 s and turns after 130 steps: from y 10 to 10 + 2 × 130 =
// 270 inside the 280-point frame, 2.6 s each way.
constexpr double scanStep = 0.02;
constexpr int scanSteps = 130;
const graphics::Rect lineStart { 30, 10, 220, 2 };

Color menuTextColor() { return Color::fromRGB(165, 167, 168); }
Color separatorColor() { return Color::fromRGB(82, 86, 91); }

// A borderless button with a centred bold title in the menu grey; the caller sets the title and
// target.
std::shared_ptr<ui::Button> menuTextButton(const graphics::Rect& frame, double fontSize)
{
    auto button = ui::Button::create(frame, ui::ButtonType::Custom);
    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Center);
    button->titleLabel()->setFont(Font::boldSystemFont(fontSize));
    button->setTitleColor(menuTextColor(), ControlState::Normal);
    return button;
}

void showNotice(const std::string& message, const std::string& button)
{
    ui::AlertView::create("提示", message, {}, button)->show();
}

// Every item below `folder`, at all depths, each folder before what it holds. A folder that cannot be read is
// listed but not entered: the walk goes on with the next item rather than ending there.
std::vector<std::filesystem::path> itemsBelow(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> items;
    std::vector<std::filesystem::path> folders { folder };
    while (!folders.empty()) {
        auto current = std::move(folders.back());
        folders.pop_back();
        std::error_code error;
        // A folder whose listing fails ends only its own loop through `error`; items already
        // listed from it stay in the result.
        for (std::filesystem::directory_iterator it(current, error), end; !error && it != end; it.increment(error)) {
            items.push_back(it->path());
            std::error_code typeError;
            // A type that cannot be read counts as no folder, and linked folders are listed but
            // never entered, so the walk stays below `folder`.
            if (it->is_directory(typeError) && !it->is_symlink(typeError))
                folders.push_back(it->path());
        }
    }
    return items;
}

}

RQLeftViewController::RQLeftViewController(CreateKey key)
    : ViewController(key)
{
}

std::shared_ptr<RQLeftViewController> RQLeftViewController::create()
{
    return make<RQLeftViewController>();
}

void RQLeftViewController::viewDidLoad()
{
    auto& device = ui::Device::current();
    bool isNew = ui::isNewIOS();
    double height = device.mainScreenBounds().size.height;
    // The head is 20 points taller on newer systems, matching the lower picture and name in
    // buildHead.
    double headHeight = isNew ? 165 : 145;
    auto& root = *view();

    auto background = ui::ImageView::create({ 140, 0, 180, height });
    background->setImage(Image::named("sz_bj.png"));
    root.addSubview(background);

    auto head = ui::ImageView::create({ 0, 0, 320, headHeight });
    head->setBackgroundColor(Color::clear());
    head->setUserInteractionEnabled(true);
    head->setHidden(true);
    root.addSubview(head);
    m_imgHeadView = head;

    auto items = ui::ImageView::create({ 0, 0, 320, height });
    items->setBackgroundColor(Color::clear());
    items->setUserInteractionEnabled(true);
    root.addSubview(items);

    // The settings read here are what the login request and the update check use later.
    auto app = AppDelegate::shared();
    m_aDic = app::settings();
    if (app) {
        // Only a bar entry of type "UserManage" shows the head and moves the items below it; with
        // none the items start at the top and viewWillAppear skips the login.
        for (const auto& entry : app->bartitle()) {
            if (entry["type"].textOr("") != "UserManage")
                continue;
            head->setHidden(false);
            items->setFrame({ 0, headHeight, 320, height - headHeight });
        }
    }

    buildHead(*head, isNew);
    buildItems(*items);
}

void RQLeftViewController::buildHead(ui::View& head, bool isNew)
{
    auto weak = app::weakSelf(*this);
    // An 80-point button at x 190 is centred on x 230, the middle of the 140–320 panel, and a
    // corner radius of half its side makes it a circle.
    auto picture = ui::Button::create({ 190, isNew ? 35.0 : 15.0, 80, 80 }, ui::ButtonType::Custom);
    picture->setClipsToBounds(true);
    picture->layer().setCornerRadius(40);
    picture->setImage(Image::named(defaultHead), ControlState::Normal);
    picture->addTarget(weak, &RQLeftViewController::AccountCenter, ControlEvent::TouchUpInside);
    head.addSubview(picture);
    m_btnHeadImg = picture;

    auto name = menuTextButton({ 140, isNew ? 125.0 : 105.0, 180, 20 }, 18);
    name->setTitle(loginPrompt, ControlState::Normal);
    name->addTarget(weak, &RQLeftViewController::AccountCenter, ControlEvent::TouchUpInside);
    head.addSubview(name);
    m_btnNameCut = name;
}

void RQLeftViewController::buildItems(ui::View& container)
{
    auto weak = app::weakSelf(*this);
    for (int i = 0; i < 3; ++i) {
        // Rows 55 points apart and 54 tall leave 1-point gaps at y 54, 109 and 164, which the
        // separator lines below fill; tags 100 + i give aboutTag, updateTag and scanTag in the
        // title and icon order.
        auto item = ui::Button::create({ 140, 55.0 * i, 180, 54 }, ui::ButtonType::Custom);
        item->setTag(aboutTag + i);
        item->addTarget(weak, &RQLeftViewController::pushNextController, ControlEvent::TouchUpInside);
        auto icon = ui::ImageView::create({ 20, 17, 20, 20 });
        icon->setImage(Image::named(m_imageArray[static_cast<std::size_t>(i)]));
        item->addSubview(icon);
        auto title = ui::Label::create({ 55, 12, 100, 30 });
        title->setBackgroundColor(Color::clear());
        title->setFont(Font::boldSystemFont(17));
        title->setTextColor(menuTextColor());
        title->setText(m_titleArray[static_cast<std::size_t>(i)]);
        item->addSubview(title);
        container.addSubview(item);
    }
    for (double y : { 54.0, 109.0, 164.0 }) {
        auto line = ui::View::create({ 140, y, 180, 1 });
        line->setBackgroundColor(separatorColor());
        container.addSubview(line);
    }

    auto clearCache = menuTextButton({ 190, 185, 120, 20 }, 16);
    clearCache->addTarget(weak, &RQLeftViewController::qingchu, ControlEvent::TouchUpInside);
    // Stored before updateClearCacheTitle, which finds the button only through this weak
    // reference.
    m_clearCacheButton = clearCache;
    updateClearCacheTitle();
    container.addSubview(clearCache);
    auto icon = ui::ImageView::create({ 160, 185, 20, 20 });
    // The fourth icon is the clear-cache one; the first three belong to the rows.
    icon->setImage(Image::named(m_imageArray[3]));
    container.addSubview(icon);
}

void RQLeftViewController::viewWillAppear(bool)
{
    // The hidden head means no user centre, so no login request is sent.
    if (auto head = imgHeadView(); head && !head->isHidden())
        initData();
    else
        foundation::Log::write("settings menu: no user centre, no head");
}

void RQLeftViewController::initData()
{
    auto weak = app::weakSelf(*this);
    // Posting runs the blocking refresh after the current run-loop turn; a menu gone by then does
    // nothing.
    foundation::RunLoop::main().post([weak] {
        if (auto self = weak.lock())
            self->TouXiang();
    });
}

void RQLeftViewController::TouXiang()
{
    auto picture = btnHeadImg();
    auto nameButton = btnNameCut();
    if (!picture || !nameButton)
        return;
    // Keeps the menu alive across the blocking login and download below.
    auto protector = shared_from_this();
    // The stored account as it is: an empty name or password is sent too, and nothing is written back.
    std::string name = foundation::UserDefaults::standard().stringForKey("username").value_or("");
    std::string password = YRKStoredPassword::password();
    // The login and the picture share one limit: the menu shows no sooner than both are over.
    const auto deadline = RequestDeadline::standard();
    auto json = parserjson(requstdate(name, password, deadline));
    // A missing or unparsable reply gives an empty Value, whose "Text" reads as "" and so fails
    // the comparison.
    Value first = json ? (*json)["error"][0] : Value();
    if (first["Text"].textOr("") != loginSucceeded) {
        showHeadLoggedOut();
        return;
    }

    nameButton->setTitle(app::shownText(first["nickName"]), ControlState::Normal);
    // An empty picture address keeps the default head rather than starting a download.
    std::string address = app::shownText(first["userHeadImg"]);
    if (address.empty()) {
        picture->setImage(Image::named(defaultHead), ControlState::Normal);
        return;
    }
    graphics::ImagePtr shown;
    // The download gets only what the shared deadline has left after the login.
    auto download = net::HttpClient().get(address, {}, deadline.remaining());
    if (download && download.response().isSuccessful()) {
        const auto& body = download.response().body();
        auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
        // Only a successful reply that decodes sets a picture; otherwise `shown` stays empty and
        // is set as it is.
        if (auto decoded = Image::decode(bytes, 1, address))
            shown = std::make_shared<const Image>(std::move(*decoded));
    }
    picture->setImage(shown, ControlState::Normal);
}

void RQLeftViewController::showHeadLoggedOut()
{
    if (auto picture = btnHeadImg())
        picture->setImage(Image::named(defaultHead), ControlState::Normal);
    if (auto name = btnNameCut())
        name->setTitle(loginPrompt, ControlState::Normal);
}

std::optional<std::string> RQLeftViewController::requstdate(const std::string& phoneNum, const std::string& two,
    const RequestDeadline& deadline)
{
    // Sends the settings read in viewDidLoad along with the name and password.
    return YRKLoginRequest::send(m_aDic, phoneNum, two, deadline);
}

std::optional<Value> RQLeftViewController::parserjson(const std::optional<std::string>& text)
{
    return YRKUsercenterViewController::parserjson(text);
}

void RQLeftViewController::AccountCenter()
{
    auto protector = shared_from_this();
    auto app = AppDelegate::shared();
    if (!app)
        return;
    // Closes the side menu before the push, so the user centre shows on the tab bar's navigation
    // stack.
    if (const auto& side = app->sideMenuCon())
        side->showRootController(true);
    const auto& tabs = app->varexTabBarCon();
    if (auto* navigation = tabs ? tabs->navigationController() : nullptr)
        navigation->pushViewController(YRKUsercenterViewController::create(), true);
}

void RQLeftViewController::pushNextController(ui::Control& sender)
{
    // Tags come from buildItems; any other tag does nothing.
    switch (sender.tag()) {
    case aboutTag:
        showAbout();
        break;
    case updateTag:
        checkForUpdate();
        break;
    case scanTag:
        startScan();
        break;
    default:
        break;
    }
}

void RQLeftViewController::showAbout()
{
    auto app = AppDelegate::shared();
    const auto& window = app ? app->window() : nullptr;
    if (!window)
        return;
    auto& device = ui::Device::current();
    double height = device.mainScreenBounds().size.height;
    // Older systems keep 20 points for the status bar above the view.
    double top = ui::isNewIOS() ? 0 : 20;
    auto about = Uaboutview::create({ 0, top, 320, height });
    // Laid over the whole window and brought to the front so it covers the side menu as well.
    window->addSubview(about);
    window->bringSubviewToFront(about.get());
}

void RQLeftViewController::checkForUpdate()
{
    std::string address = describe(m_aDic["serveripaddress"]) + "type=app&id=" + describe(m_aDic["appsid"]);
    // Read as the home screen and the lists read it: a missing setting probes no host rather than "(null)".
    if (net::Reachability::status(m_aDic["probehostb"].textOr("")) == net::NetworkStatus::NotReachable) {
        showNotice("请检查网络链接...", "确认");
        return;
    }
    // Blocks the main thread for up to the standard timeout.
    auto result = net::HttpClient().get(address, {}, RequestTimeout::standard());
    // An error page is no answer, whatever its body says.
    if (!result || !result.response().isSuccessful()) {
        showNotice("更新失败，请稍后重试!", "确定");
        return;
    }
    // A reply that names no version is no answer either.
    auto json = foundation::JsonReader::parse(result.response().text());
    auto version = json ? VersionReply::offeredVersion(*json) : std::nullopt;
    if (!version) {
        showNotice("更新失败，请稍后重试!", "确定");
        return;
    }
    // The offered version is only reported; nothing is compared or installed.
    showNotice("最新的版本是" + *version, "确定");
}

void RQLeftViewController::qingchu()
{
    // This menu is the alert's delegate, and button index 0 is the confirming "确定".
    ui::AlertView::create("温馨提示", "您确定要清除缓存吗", app::weakSelf(*this), "确定", { "取消" })->show();
}

void RQLeftViewController::clickedButtonAtIndex(ui::AlertView&, int buttonIndex)
{
    if (buttonIndex != 0)
        return;
    auto weak = app::weakSelf(*this);
    // The caches path is read here on the calling thread and copied into the task, which walks and
    // deletes off the main thread.
    foundation::Thread::global([weak, caches = foundation::Sandbox::caches()] {
        // The list is made before any removal, so the count logged is of what existed at the
        // start.
        const auto items = itemsBelow(caches);
        foundation::Log::log("settings menu: clearing ", items.size(), " cache items");
        for (const auto& item : items) {
            std::error_code ignored;
            // An entry inside a folder removed before it is gone already; one that cannot go stays.
            if (std::filesystem::exists(std::filesystem::symlink_status(item, ignored)))
                std::filesystem::remove_all(item, ignored);
        }
        // Waits for the main thread so the report comes after the last removal; a menu already
        // gone skips it.
        foundation::RunLoop::main().postAndWait([weak] {
            if (auto self = weak.lock())
                self->clearCacheSuccess();
        });
    });
}

void RQLeftViewController::clearCacheSuccess()
{
    auto& root = *view();
    auto label = ui::Label::create({ 0, 0, 160, 50 });
    label->setBackgroundColor(Color::white());
    auto centre = root.center();
    // 70 points right of the view's centre x 160 puts the label at x 230, the middle of the
    // visible panel, and 70 points above centre.
    label->setCenter({ centre.x + 70, centre.y - 70 });
    label->layer().setCornerRadius(10);
    label->setClipsToBounds(true);
    label->setAlpha(0);
    label->setText("清除缓存成功");
    label->setFont(Font::systemFont(18));
    label->setTextColor(Color::black());
    label->setTextAlignment(ui::TextAlignment::Center);
    root.addSubview(label);
    // The completions hold `label`, keeping it alive through a 1 s fade-in and a 3 s fade-out,
    // after which it is removed.
    ui::View::animate(1.0, [&] { label->setAlpha(1); }, [label](bool) {
        ui::View::animate(3.0, [&] { label->setAlpha(0); }, [label](bool) { label->removeFromSuperview(); });
    });
    // The size is measured again, so the title shows what stayed behind.
    updateClearCacheTitle();
}

void RQLeftViewController::updateClearCacheTitle()
{
    // Two decimals of megabytes, e.g. 3,145,728 bytes gives "3.00".
    const std::string title = "清除缓存(" + foundation::formatFixed(folderSizeAtPath(foundation::Sandbox::caches()), 2) + "M)";
    if (auto button = clearCacheButton())
        button->setTitle(title, ControlState::Normal);
}

float RQLeftViewController::folderSizeAtPath(const std::filesystem::path& path)
{
    std::uint64_t total = 0;
    // Folders count too, with the size lstat reports for the folder entry itself.
    for (const auto& item : itemsBelow(path))
        total += fileSizeAtPath(item);
    // Divided in double precision before narrowing, so large byte counts keep their fraction.
    return static_cast<float>(static_cast<double>(total) / (1024.0 * 1024.0));
}

std::uint64_t RQLeftViewController::fileSizeAtPath(const std::filesystem::path& path)
{
    struct stat info {};
    // lstat measures a link itself, not its target; an item that cannot be read adds 0.
    if (::lstat(path.c_str(), &info) != 0)
        return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

void RQLeftViewController::startScan()
{
    auto protector = shared_from_this();
    auto app = AppDelegate::shared();
    const auto& tabs = app ? app->varexTabBarCon() : nullptr;
    if (!tabs)
        return;
    // Each scan starts the line at the top moving down, whatever a previous scan left.
    m_num = 0;
    m_upOrdown = false;
    auto reader = kits::QrReader::create();
    reader->setReaderDelegate(app::weakSelf(*this));
    // The interleaved 2 of 5 symbology is disabled; a refusal is only logged and the scan goes on.
    if (!reader->scanner().setSymbology(kits::Symbology::I25, kits::SymbologyConfig::Enable, 0))
        foundation::Log::write("settings menu: the reader kept interleaved 2 of 5 on");
    reader->setShowsZBarControls(true);
    // The side menu closes before the reader is presented on the tab bar controller.
    if (const auto& side = app->sideMenuCon())
        side->showRootController(true);
    tabs->presentViewController(reader, false);

    auto overlay = ui::View::create({ 0, 0, 320, 420 });
    overlay->setBackgroundColor(Color::clear());
    auto frame = ui::ImageView::create({ 20, 80, 280, 280 });
    frame->setImage(Image::named("pick_bg.png"));
    // The line sits in the 280-point frame at (20, 80) of the 320 × 420 overlay; animation1 moves
    // it from lineStart.
    m_line = ui::ImageView::create(lineStart);
    m_line->setImage(Image::named("line@2x.png"));
    frame->addSubview(m_line);
    overlay->addSubview(frame);
    reader->setCameraOverlayView(overlay);

    auto weak = app::weakSelf(*this);
    // Fires every scanStep seconds until stopScan invalidates it; the weak capture lets a gone
    // menu end the steps.
    m_timer = foundation::RunLoop::main().scheduleTimer(scanStep, foundation::Repeats::Yes, [weak] {
        if (auto self = weak.lock())
            self->animation1();
    });
}

void RQLeftViewController::animation1()
{
    if (!m_line)
        return;
    // The frame is rebuilt from lineStart each step, so the offset is exactly 2 × m_num and never
    // drifts.
    m_num += m_upOrdown ? -1 : 1;
    auto frame = lineStart;
    frame.origin.y += 2 * m_num;
    m_line->setFrame(frame);
    // The direction turns after moving, so m_num stays within 0 to 130.
    if (m_num >= scanSteps)
        m_upOrdown = true;
    else if (m_num <= 0)
        m_upOrdown = false;
}

void RQLeftViewController::stopScan()
{
    // Ends the line's motion before the reader goes, and puts the line back to its start for the
    // next scan.
    m_timer.invalidate();
    if (m_line)
        m_line->setFrame(lineStart);
    m_num = 0;
    m_upOrdown = false;
}

void RQLeftViewController::imagePickerControllerDidCancel(kits::QrReader& reader)
{
    stopScan();
    // The completion holds the reader weakly and removes it from its parent only if it still
    // exists after the dismissal.
    std::weak_ptr<ui::ViewController> weakReader = reader.weak_from_this();
    reader.dismissViewControllerAnimated(true, [weakReader] {
        if (auto gone = weakReader.lock())
            gone->removeFromParentViewController();
    });
}

void RQLeftViewController::didFinishPickingMediaWithInfo(kits::QrReader& reader, const kits::QrReaderInfo& info)
{
    // Keeps the menu alive while the system opens the address or the card is pushed.
    auto protector = shared_from_this();
    stopScan();
    reader.dismissViewControllerAnimated(true);
    if (info.results.empty())
        return;
    // Only the first read result is used, and it is kept in m_strData.
    m_strData = info.results.front().data;
    // Any text the address parser takes is opened by the system, whatever its scheme; the rest is a card.
    if (foundation::Url::create(m_strData)) {
        if (!ui::Application::sharedApplication().openURL(m_strData))
            foundation::Log::write("settings menu: nothing opens the scanned address");
        return;
    }
    showBusinessCard(m_strData);
}

void RQLeftViewController::showBusinessCard(const std::string& text)
{
    // The scanned text is split into name, mobile, email and QQ fields, which go to the new card
    // view before it is pushed.
    const auto fields = BusinessCard::fromScannedText(text);
    auto card = BusinessCardViewController::create();
    card->setStrName(fields.name);
    card->setStrTelp(fields.mobile);
    card->setStremails(fields.email);
    card->setStrQQ(fields.qq);
    auto app = AppDelegate::shared();
    const auto& tabs = app ? app->varexTabBarCon() : nullptr;
    if (auto* navigation = tabs ? tabs->navigationController() : nullptr)
        navigation->pushViewController(card, true);
    if (const auto& side = app ? app->sideMenuCon() : nullptr)
        side->showRootController(true);
}
