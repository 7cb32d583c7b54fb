/*
 * Builds the home screen in viewDidLoad: the header, an empty carousel shown at once, a background
 * load of the carousel rows whose result is posted back to the main run loop to replace the
 * carousel, and a table of the navigation entries after the fifth. A one-shot 6 s timer warns if
 * no carousel row is held by then. A carousel tap opens a news detail from the row's id; a table
 * tap pushes the entry's screen from the app delegate, or for a tel entry asks through an alert
 * before calling.
 */
#include "content/RQIndexViewController.h"

#include "app/AppDelegate.h"
#include "app/ScreenSupport.h"
#include "content/PWFocusImageFrame.h"
#include "data/RQJson.h"
#include "menu/RQLeftViewController.h"
#include "navigation/FirstTabLayout.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/TextUtil.h"
#include "platform/foundation/Thread.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/kits/SideMenuContainer.h"
#include "platform/net/Reachability.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageFiller.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "web/DetailPageAddress.h"
#include "web/RQNewsListViewController.h"

using foundation::Array;
using foundation::Value;
using graphics::Color;
using graphics::Font;
using graphics::Rect;

namespace {

// Tags let viewWillAppear find the header and the table again through viewWithTag.
constexpr int headerTag = 100861;
constexpr int tableTag = 100101;
constexpr int telAlertTag = 1000000;
// Entries 0 to 4 are not listed, so table row r shows entry r + 5.
constexpr int visibleTabs = 5;
constexpr const char* cacheFile = "pptnews.plist";

// Appearances of home screens on the first tab, for the whole run.
int s_appearanceCount = 0;

// Empty when there is no sandbox home; NetWorkPPT then neither reads nor writes the cache.
std::filesystem::path cachePath()
{
    if (!foundation::Sandbox::hasHome())
        return {};
    return foundation::Sandbox::documents() / cacheFile;
}

}

void RQIndexViewController::resetAppearanceCount() { s_appearanceCount = 0; }

void RQIndexViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Weak, so timers, threads and posted blocks never keep the screen alive; each yields null
    // once it is gone.
    auto self = [weak] { return std::static_pointer_cast<RQIndexViewController>(weak.lock()); };

    // One shot after 6 s; held in m_checkTimer.
    m_checkTimer = foundation::RunLoop::main().scheduleTimer(6.0, foundation::Repeats::No, [self] {
        if (auto screen = self())
            screen->EnterTheProgram();
    });
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(true);

    auto delegate = AppDelegate::shared();
    Value settings;
    if (delegate) {
        // The entry screens are read from the delegate when a row is tapped: holding them here would hold this
        // screen's own navigation controller, and so the screen itself.
        m_conArray = delegate->bartitle();
        settings = delegate->XMLDict();
    }
    PWFocusImageFrame::setNoPictureAddress(settings["nopictureaddress"].textOr(""));

    // Header height, also the table's top edge.
    double height = ui::isNewIOS() ? 55 : 35;
    buildHeader(height);

    // The thread gets copies of the settings and entries, never `this`; its result goes back
    // through the main run loop, so takeCarousel runs on the main thread.
    foundation::Thread::detach([self, settings, entries = m_conArray] {
        auto carousel = NetWorkPPT(settings, entries);
        foundation::RunLoop::main().post([self, carousel = std::move(carousel)]() mutable {
            if (auto screen = self())
                screen->takeCarousel(std::move(carousel));
        });
    });

    // An empty carousel first, so the table built below has a header before any row arrives.
    PPTShow();

    double screenHeight = ui::Device::current().mainScreenBounds().height();
    // Height is the screen height less 80, and 20 more on newer systems: 568 gives 488 or 468.
    auto table = ui::TableView::create({ 0, height, 320, screenHeight - 80 - (ui::isNewIOS() ? 20 : 0) });
    table->setTag(tableTag);
    auto me = std::static_pointer_cast<RQIndexViewController>(shared_from_this());
    table->setDataSource(me);
    table->setDelegate(me);
    // The carousel from PPTShow above; that call found no table yet and only stored it in
    // m_imageFrame.
    table->setTableHeaderView(m_imageFrame);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(Color(0.921569, 0.921569, 0.921569, 1));
    view()->addSubview(table);
    // Held weakly; the view hierarchy owns the table.
    m_aTableView = table;

    // Claims horizontal drags on the home screen, so that the side menu does not open under them.
    view()->addGestureRecognizer(ui::PanGestureRecognizer::create());

    if (delegate && delegate->istiao() == std::optional<std::string>("tiao")) {
        std::weak_ptr<AppDelegate> application = delegate;
        // Keyed by this screen on the run loop, with the delegate held weakly, so the page opens
        // after 1 s only if the app delegate still exists.
        foundation::RunLoop::main().performAfterDelay(this, 1.0, [application] {
            if (auto app = application.lock())
                app->OPENthepage(app->pushmessage());
        });
    }
}

void RQIndexViewController::buildHeader(double height)
{
    bool newIOS = ui::isNewIOS();
    auto header = ui::View::create({ 0, 0, 320, height });
    header->setTag(headerTag);
    auto backdrop = ui::ImageView::create({ 0, 0, 320, height });
    backdrop->setImage(graphics::Image::named("back.png"));
    header->addSubview(backdrop);
    auto logo = ui::ImageView::create(graphics::Image::named("logo.png"));
    // Centred in the header, 10 points lower on newer systems to clear the status bar.
    logo->setCenter({ header->center().x, header->center().y + (newIOS ? 10 : 0) });
    header->addSubview(logo);
    // Occupies the right edge, x 280 to 320.
    auto settingsButton = ui::Button::create({ 280, newIOS ? 17.0 : 0.0, 40, 35 });
    settingsButton->setImage(graphics::Image::named("set.png"), ui::ControlState::Normal);
    settingsButton->addTarget(weak_from_this(), &RQIndexViewController::rightShow, ui::ControlEvent::TouchUpInside);
    header->addSubview(settingsButton);
    view()->addSubview(header);
}

// Reachable host: fetch and overwrite the cache. Unreachable: read the cache. Rows that are not an
// array give an empty carousel.
RQIndexViewController::Carousel RQIndexViewController::NetWorkPPT(const Value& settings, const Array& entries)
{
    RQJson json(settings, entries);
    Value rows;
    auto path = cachePath();
    if (net::Reachability::status(settings["probehostb"].textOr("")) != net::NetworkStatus::NotReachable) {
        rows = json.pptJson();
        // The cache holds what came back, also nothing, so a later offline start shows the same.
        foundation::Dictionary roots;
        // A null or absent result writes an archive without "ppt", so a later offline read gives
        // absent rows and an empty carousel.
        if (!rows.isNullOrAbsent())
            roots.set("ppt", rows);
        if (!path.empty())
            foundation::KeyedArchive::write(roots, path);
    } else if (!path.empty()) {
        if (auto roots = foundation::KeyedArchive::read(path))
            rows = (*roots)["ppt"];
    }

    Carousel carousel;
    if (const Array* list = rows.array()) {
        carousel.rows = *list;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Value& row = (*list)[i];
            carousel.ids.push_back(row["id"]);
            // Each item's tag is its row index, which foucusImageFrame uses to find the row and
            // its id.
            carousel.items.emplace_back(app::shownText(row["title"]), app::shownText(row["imageurl"]), static_cast<int>(i));
        }
    }
    return carousel;
}

// Replaces rows, ids and items together so their indexes stay aligned, then rebuilds the carousel;
// the old one is released when m_imageFrame is replaced.
void RQIndexViewController::takeCarousel(Carousel carousel)
{
    m_pptArray = std::move(carousel.rows);
    m_pptNewsArray = std::move(carousel.ids);
    m_itemArray = std::move(carousel.items);
    PPTShow();
}

void RQIndexViewController::PPTShow()
{
    auto me = std::static_pointer_cast<RQIndexViewController>(shared_from_this());
    auto carousel = PWFocusImageFrame::create({ 0, 0, view()->bounds().width(), 150 }, me, m_itemArray);
    m_imageFrame = carousel;
    if (auto table = m_aTableView.lock())
        table->setTableHeaderView(carousel);
}

void RQIndexViewController::EnterTheProgram()
{
    // Any row held, even from the cache, suppresses the warning; an empty load still warns.
    if (!m_pptArray.empty())
        return;
    ui::AlertView::create("温馨提示", "当前网络不稳定，请检查网络连接", {}, "确定")->show();
}

void RQIndexViewController::foucusImageFrame(PWFocusImageFrame&, const PWFocusImageItem& item)
{
    if (m_pptNewsArray.empty())
        return;
    // Keeps the screen alive while it pushes the detail.
    auto protector = shared_from_this();
    auto index = static_cast<std::size_t>(item.tag());
    // The tag must index both rows and ids, which NetWorkPPT fills to the same length.
    if (index >= m_pptArray.size())
        return;
    // A row without an id names no page.
    if (index >= m_pptNewsArray.size() || m_pptNewsArray[index].isNullOrAbsent())
        return;
    auto address = DetailPageAddress::forItem(app::settings(), DetailPageAddress::Kind::News, m_pptNewsArray[index]);
    Value& row = m_pptArray[index];
    // Set on the stored row, so the mark stays for later taps too.
    if (row.isDictionary())
        row.set("collectType", "new");
    auto detail = RQNewsListViewController::create(address, 1, row, app::shownText(row["title"]));
    detail->setStyletype("yes");
    if (auto* navigation = navigationController())
        navigation->pushViewController(detail, true);
}

void RQIndexViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    auto delegate = AppDelegate::shared();
    // Only for a "firstpage" home type; other types keep the layout from viewDidLoad.
    if (!delegate || delegate->HomePageType() != "firstpage")
        return;
    // The counter is static and shared by every instance: it reaches 1 only on the run's first
    // appearance, so only that call passes true.
    FirstTabLayout::place(view()->viewWithTag(headerTag), view()->viewWithTag(tableTag), ++s_appearanceCount == 1);
}

int RQIndexViewController::numberOfRowsInSection(ui::TableView&, int)
{
    // Entries less the five hidden ones, never negative: 8 entries give 3 rows, 4 give 0.
    return std::max(0, static_cast<int>(m_conArray.size()) - visibleTabs);
}

double RQIndexViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return 60; }

std::shared_ptr<ui::TableViewCell> RQIndexViewController::cellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCellWithIdentifier("cell");
    // Subviews are made only for a new cell and tagged 100 to 500; a reused cell keeps them, and
    // fillEntryCell finds them by tag.
    if (!cell) {
        cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "cell");
        auto& content = *cell->contentView();
        auto icon = ui::ImageView::create({ 5, 10, 48, 48 });
        icon->setTag(100);
        content.addSubview(icon);
        auto name = ui::Label::create({ 60, 12, 230, 18 });
        name->setTag(200);
        name->setBackgroundColor(Color::clear());
        name->setFont(Font::named("Helvetica-Bold", 15));
        content.addSubview(name);
        auto title = ui::Label::create({ 60, 30, 230, 27 });
        title->setTag(300);
        title->setBackgroundColor(Color::clear());
        title->setFont(Font::named("Arial", 12));
        title->setNumberOfLines(0);
        content.addSubview(title);
        auto arrow = ui::Button::create({ 300, 30, 20, 25 });
        arrow->setTag(400);
        arrow->setUserInteractionEnabled(false);
        arrow->setImage(graphics::Image::named("sy_qlmxsj.png"), ui::ControlState::Normal);
        content.addSubview(arrow);
        auto line = ui::ImageView::create({ 0, 60, 320, 2 });
        line->setTag(500);
        line->setImage(graphics::Image::named("xw_lxx.png"));
        content.addSubview(line);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        content.setBackgroundColor(Color::fromRGB(235, 235, 235));
    }
    // Row 0 shows entry 5.
    auto index = static_cast<std::size_t>(indexPath.row + visibleTabs);
    if (index < m_conArray.size())
        fillEntryCell(*cell, m_conArray[index]);
    return cell;
}

void RQIndexViewController::fillEntryCell(ui::TableViewCell& cell, const Value& entry)
{
    auto& content = *cell.contentView();
    auto config = app::settings();
    if (auto* icon = dynamic_cast<ui::ImageView*>(content.viewWithTag(100))) {
        // Either part missing, the other alone is no picture's address: the icon keeps its placeholder.
        const auto base = app::shownText(config["ipaddress"]);
        const auto path = app::shownText(entry["imgurl"]);
        // Joined only when both parts are non-empty; otherwise the address stays empty and the
        // fallback placeholder is used.
        const auto address = base.empty() || path.empty() ? std::string() : base + path;
        auto placeholder = graphics::Image::named(address.empty() ? "index.png" : "index1.png");
        ui::ImageFiller::shared().setImage(*icon, address, placeholder);
    }
    if (auto* name = dynamic_cast<ui::Label*>(content.viewWithTag(200)))
        name->setText(app::shownText(entry["name"]));
    if (auto* title = dynamic_cast<ui::Label*>(content.viewWithTag(300))) {
        auto text = app::shownText(entry["title"]);
        // Titles over 18 code points are cut to 19: a 25-point title keeps its first 19. Counting
        // code points keeps multi-byte characters whole.
        if (foundation::codePointCount(text) > 18)
            text = foundation::prefixByCodePoints(text, 19);
        title->setText(text);
    }
}

void RQIndexViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    auto index = static_cast<std::size_t>(indexPath.row + visibleTabs);
    auto delegate = AppDelegate::shared();
    // Reads the delegate's current arrays, not m_conArray, and needs the index inside both.
    if (!delegate || index >= delegate->bartitle().size() || index >= delegate->ctrlArr().size())
        return;
    auto protector = shared_from_this();
    const Value& entry = delegate->bartitle()[index];
    const EntryScreen& screen = delegate->ctrlArr()[index];
    if (entry["type"].textOr("") == "tel") {
        // A tel entry's screen holds its address as a string; anything else gives an empty
        // address.
        auto* address = std::get_if<std::string>(&screen);
        m_strTel = address ? *address : std::string();
        auto me = std::static_pointer_cast<RQIndexViewController>(shared_from_this());
        // This screen is the alert's delegate; index 1 is the one button after the cancel button.
        auto alert = ui::AlertView::create("呼叫提醒", m_strTel, me, "取消", { "呼叫" });
        alert->setTag(telAlertTag);
        alert->show();
        return;
    }
    // Pushes the root screen of the entry's own navigation controller onto this one.
    auto navigation = navigationControllerOf(screen);
    if (!navigation || navigation->viewControllers().empty())
        return;
    if (auto* own = navigationController())
        own->pushViewController(navigation->viewControllers().front(), true);
}

void RQIndexViewController::clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex)
{
    if (alertView.tag() == telAlertTag && buttonIndex == 1)
        ui::Application::sharedApplication().openURL(m_strTel);
}

void RQIndexViewController::rightShow()
{
    auto delegate = AppDelegate::shared();
    if (!delegate || !delegate->sideMenuCon())
        return;
    // A new menu screen is set on every press before it is shown.
    delegate->sideMenuCon()->setRightController(RQLeftViewController::create());
    delegate->sideMenuCon()->showRightController(true);
}
