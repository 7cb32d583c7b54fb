/*
 * Runs the block-list screen for every BlockListKind, reading each difference from its
 * BlockListConfiguration. Opening builds the header and the pull-to-refresh table and shows rows
 * from the list cache in Documents, or fetches page 1 in the background when there is none. It
 * then asks the table to start a refresh. A pull-down asks the server whether the block changed
 * since the stored update time, then rereads the cache or loads page 1; a pull-up appends the next
 * page. Page 1 replies are written to the cache and their row count to user defaults, which gives
 * the page count that ends paging.
 */
#include "content/BlockListViewController.h"

#include "app/AppDelegate.h"
#include "app/ScreenSupport.h"
#include "content/BlockRowCell.h"
#include "content/GNNewListViewController.h"
#include "content/GNPdcListViewController.h"
#include "content/GNPdcViewController.h"
#include "content/ListCacheReader.h"
#include "content/ListCacheWriter.h"
#include "content/RQNewsViewController.h"
#include "content/RQProductViewController.h"
#include "data/RQJson.h"
#include "navigation/FirstTabLayout.h"
#include "navigation/HeaderBackButton.h"
#include "navigation/VarexTabBarControllerSupport.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/kits/PullToRefreshTable.h"
#include "platform/net/Reachability.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "web/DetailPageAddress.h"
#include "web/RQNewsListViewController.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

using foundation::Array;
using foundation::describe;
using foundation::Value;
using graphics::Color;
using graphics::Font;
using graphics::Rect;

namespace {

// Tags that let viewWillAppear find the header and table again for FirstTabLayout; they are set
// only on kinds with a firstTabType.
constexpr int headerTag = 1000;
constexpr int tableTag = 1001;
constexpr const char* endMessage = "All loaded!";

// Appearances of the lists that shift their layout on the first tab, per list kind, for the whole run.
std::array<int, 5> s_appearanceCounts {};

std::string setting(const char* key) { return app::settings()[key].textOr(""); }

// Empty before the delegate exists, so no list counts as being on the product home then.
std::string homePageType()
{
    auto delegate = AppDelegate::shared();
    return delegate ? delegate->HomePageType() : std::string();
}

double headerHeight() { return ui::isNewIOS() ? 55 : 35; }

// Total row count to pages of ten, a remainder adding one. The count comes from the server and is stored, so
// any number must give a page count that the paging can still add one to.
int pagesFor(const Value& count)
{
    std::int64_t rows = count.integerValue();
    if (rows <= 0)
        return 0;
    // For example, 25 rows give 2 + 1 = 3 pages and 30 rows give 3; zero or a negative count gives
    // 0.
    std::int64_t pages = rows / 10 + (rows % 10 != 0 ? 1 : 0);
    // The cap one below the int maximum keeps m_pageNum + 1 in loadData within range.
    return static_cast<int>(std::min<std::int64_t>(pages, std::numeric_limits<int>::max() - 1));
}

}

// planId becomes the block id m_aID, which names the cache file, the key inside it and the
// row-count key.
BlockListViewController::BlockListViewController(CreateKey key, const BlockListConfiguration& configuration,
    std::string URLString, std::string planId, int otherId, std::string titile)
    : ViewController(key)
    , m_configuration(configuration)
    , m_URLString(std::move(URLString))
    , m_aID(std::move(planId))
    , m_otherId(otherId)
    , m_titileLab(std::move(titile))
{
}

BlockListViewController::~BlockListViewController()
{
    // Drops the delayed juhua and loadData calls registered with this as target, so none of them
    // runs after the screen is destroyed.
    foundation::RunLoop::main().cancelPreviousPerformRequests(this);
}

// Makes the concrete subclass for a kind; the final return is reached only by a value outside the
// enumeration.
std::shared_ptr<BlockListViewController> BlockListViewController::createList(BlockListKind kind, std::string URLString,
    std::string planId, int otherId, std::string titile)
{
    switch (kind) {
    case BlockListKind::RQNews:
        return RQNewsViewController::create(std::move(URLString), std::move(planId), otherId, std::move(titile));
    case BlockListKind::GNNewList:
        return GNNewListViewController::create(std::move(URLString), std::move(planId), otherId, std::move(titile));
    case BlockListKind::RQProduct:
        return RQProductViewController::create(std::move(URLString), std::move(planId), otherId, std::move(titile));
    case BlockListKind::GNPdcList:
        return GNPdcListViewController::create(std::move(URLString), std::move(planId), otherId, std::move(titile));
    case BlockListKind::GNPdc:
        return GNPdcViewController::create(std::move(URLString), std::move(planId), otherId, std::move(titile));
    }
    return nullptr;
}

// After this, the next appearance of each list kind counts as its first and gets the first-time
// layout again.
void BlockListViewController::resetAppearanceCounts() { s_appearanceCounts.fill(0); }

std::shared_ptr<RQJson> BlockListViewController::fetcher()
{
    if (m_json)
        return m_json;
    auto json = std::make_shared<RQJson>();
    // The product lists keep the one fetcher made when their view loaded; the news lists use a fresh one each time.
    if (m_configuration.family == BlockFamily::Products)
        m_json = json;
    return json;
}

std::filesystem::path BlockListViewController::cachePath() const
{
    // Without a sandbox home there is no cache: the empty path makes readCache report none and
    // fetchPage1 skip the write.
    if (!foundation::Sandbox::hasHome())
        return {};
    return foundation::Sandbox::documents() / m_configuration.cacheFileName(m_aID);
}

BlockListViewController::Sources BlockListViewController::sources()
{
    // Copies everything a page-1 fetch needs, so a background thread never touches the screen; the
    // key inside the cache file is "collect" plus the block id.
    return { fetcher(), m_URLString, m_aID, cachePath(), "collect" + m_aID };
}

void BlockListViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(true);
    m_noPictureAddress = setting("nopictureaddress");
    // Product lists fix their fetcher now, so every later request of this screen shares it.
    if (m_configuration.family == BlockFamily::Products)
        fetcher();

    buildHeader();
    // Cleared before the cache read, so a missing cache leaves an empty list that is not marked as
    // read.
    m_Stitle.clear();
    m_rowsAsRead = false;
    readCacheAtOpening();
    // The table is built after the cache read, so its first load already finds the cached rows.
    buildTable(headerHeight());

    std::weak_ptr<ViewController> weak = weak_from_this();
    // The tiny delay puts juhua on a later run-loop turn, after viewDidLoad has returned.
    foundation::RunLoop::main().performAfterDelay(this, 0.0001, [weak] {
        if (auto self = std::static_pointer_cast<BlockListViewController>(weak.lock()))
            self->juhua();
    });

    // Both claim pans made over the list so that nothing around it takes them; the table keeps its touches.
    auto blocker = ui::PanGestureRecognizer::create();
    blocker->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(blocker);
    // This recognizer's action only logs; its delegate is this screen, unlike the blocker's.
    auto tapper = ui::PanGestureRecognizer::create([weak](ui::GestureRecognizer& recognizer) {
        if (auto self = std::static_pointer_cast<BlockListViewController>(weak.lock()))
            self->tap(recognizer);
    });
    tapper->setCancelsTouchesInView(false);
    tapper->setDelegate(std::static_pointer_cast<BlockListViewController>(shared_from_this()));
    view()->addGestureRecognizer(tapper);
}

void BlockListViewController::buildHeader()
{
    bool newIOS = ui::isNewIOS();
    double height = headerHeight();
    // Only a product list on the product home can hide the back button or show the logo.
    bool productHome = homePageType() == "produces";

    auto header = ui::View::create({ 0, 0, 320, height });
    auto backdrop = ui::ImageView::create({ 0, 0, 320, height });
    backdrop->setImage(graphics::Image::named("back.png"));
    if (m_configuration.blueHeaderBacking)
        backdrop->setBackgroundColor(Color::blue());
    header->addSubview(backdrop);

    graphics::Point middle { 160, height / 2 + (newIOS ? 10 : 0) };
    auto logo = ui::ImageView::create(graphics::Image::named("logo.png"));
    logo->setCenter(middle);
    bool showsLogo = m_configuration.headerTitle == HeaderTitleRule::LogoOnProductHome && productHome;
    logo->setHidden(!showsLogo);
    header->addSubview(logo);

    // RQProduct on the product home with otherId 0 shows no back button, and with otherId 1 it
    // does; every other kind always shows one.
    bool showsBack = m_configuration.backButton == BackButtonRule::Always || m_otherId == 1 || !productHome;
    if (showsBack) {
        HeaderBackButton::addButton(*header, newIOS ? 20 : 0)
            ->addTarget(weak_from_this(), &BlockListViewController::goUpView, ui::ControlEvent::TouchUpInside);
    }
    // The arrow stays on the product home too, where the back button is left out.
    HeaderBackButton::addArrow(*header, newIOS ? 20 : 0);

    // The title label is left out exactly when the logo shows.
    if (!showsLogo) {
        auto title = ui::Label::create({ 0, 0, 200, height });
        title->setBackgroundColor(Color::clear());
        title->setText(m_titileLab);
        title->setFont(Font::named("Helvetica-Bold", 18));
        title->setTextAlignment(ui::TextAlignment::Center);
        title->setTextColor(Color::white());
        title->setCenter(middle);
        header->addSubview(title);
    }

    if (m_configuration.firstTabType)
        header->setTag(headerTag);
    view()->addSubview(header);
}

void BlockListViewController::buildTable(double top)
{
    double screenHeight = ui::Device::current().mainScreenBounds().height();
    double k = ui::isNewIOS() ? 20 : 0;
    auto self = std::static_pointer_cast<BlockListViewController>(shared_from_this());
    // The height leaves 35 and 45 points, plus 20 on newer systems; for example 568 - 35 - 45 - 20
    // = 468.
    m_aTableView = kits::PullToRefreshTable::create({ 0, top, 320, screenHeight - 35 - 45 - k }, self);
    m_aTableView->setDataSource(self);
    m_aTableView->setDelegate(self);
    m_aTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // Product lists paint the view grey and make the table clear so that the view shows through.
    if (m_configuration.family == BlockFamily::News) {
        m_aTableView->setBackgroundColor(Color::fromRGB(235, 235, 235));
    } else {
        view()->setBackgroundColor(Color(0.94, 0.94, 0.94, 1));
        m_aTableView->setBackgroundColor(Color::clear());
        m_aTableView->setBackgroundView(nullptr);
    }
    if (m_configuration.firstTabType)
        m_aTableView->setTag(tableTag);
    view()->addSubview(m_aTableView);
}

std::optional<Array> BlockListViewController::readCache()
{
    auto path = cachePath();
    if (path.empty())
        return std::nullopt;
    // Waits for a pending write of this file, so a page 1 just fetched is read instead of the
    // earlier file.
    ListCacheWriter::shared().waitUntilWritten(path);
    return m_cacheReader.read(path, "collect" + m_aID);
}

void BlockListViewController::takeCacheAgain()
{
    const auto path = cachePath();
    if (!path.empty())
        ListCacheWriter::shared().waitUntilWritten(path);
    // Rows shown as they were read from a file unchanged since are what reading it again would give.
    if (m_rowsAsRead && m_cacheReader.unchangedSinceRead(path))
        return;
    // The rows shown go before the cache is read again, so that a long list is never held twice.
    m_Stitle = Array();
    // A missing or unreadable cache leaves the list empty, and m_rowsAsRead then stays false, so
    // the next call reads again.
    m_Stitle = readCache().value_or(Array());
    m_rowsAsRead = !m_Stitle.empty();
}

void BlockListViewController::readCacheAtOpening()
{
    auto cached = readCache();
    if (!cached) {
        // With nothing to show, page 1 comes from a background thread, and takeLatePage1 fills the
        // list.
        startBackgroundPage1();
        return;
    }
    m_Stitle = std::move(*cached);
    m_rowsAsRead = true;
    // Row 0 supplies the flag and the update time that the change check sends later.
    const Value& first = m_Stitle.front();
    if (m_configuration.flagFromRow0)
        m_flag = describe(first["flag"]);
    m_aUpdataTime = first["updatetime"];
    // The page count comes from the stored row count, since the cache holds only page 1.
    m_pageNum = pagesFor(foundation::UserDefaults::standard().objectForKey(m_configuration.rowCountKey(m_aID)));
}

void BlockListViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Only kinds with a firstTabType shift their layout, and only while the home page type equals
    // it.
    if (!m_configuration.firstTabType || homePageType() != *m_configuration.firstTabType)
        return;
    int& count = s_appearanceCounts[static_cast<std::size_t>(m_configuration.kind)];
    // The count is per kind and lasts the whole run, so only the first appearance of that kind
    // passes true.
    FirstTabLayout::place(view()->viewWithTag(headerTag), view()->viewWithTag(tableTag), ++count == 1);
}

void BlockListViewController::juhua()
{
    // Paging restarts; the refresh in loadData then sets the page to 1.
    m_page = 0;
    if (m_aTableView)
        m_aTableView->startRefresh();
}

void BlockListViewController::pullDownStarted(kits::PullToRefreshTable&)
{
    // The flag tells loadData, one second later, to refresh instead of appending a page.
    m_refreshing = true;
    std::weak_ptr<ViewController> weak = weak_from_this();
    foundation::RunLoop::main().performAfterDelay(this, 1.0, [weak] {
        if (auto self = std::static_pointer_cast<BlockListViewController>(weak.lock()))
            self->loadData();
    });
}

void BlockListViewController::pullUpStarted(kits::PullToRefreshTable&)
{
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Without the refresh flag, loadData takes the next page number.
    foundation::RunLoop::main().performAfterDelay(this, 1.0, [weak] {
        if (auto self = std::static_pointer_cast<BlockListViewController>(weak.lock()))
            self->loadData();
    });
}

bool BlockListViewController::probe()
{
    // The host to check comes from the settings; an empty setting is passed on as it is.
    const char* key = m_configuration.probeHost == ProbeHost::A ? "probehosta" : "probehostb";
    if (net::Reachability::status(setting(key)) != net::NetworkStatus::NotReachable)
        return true;
    // The alert shows the list's own offline text, and loadData then ends the table's loading
    // state.
    ui::AlertView::create("提示", m_configuration.offlineText, {}, "好的")->show();
    return false;
}

void BlockListViewController::finishStep(bool reload)
{
    m_aTableView->finish();
    m_aTableView->setEndMark(false);
    if (reload)
        m_aTableView->reloadData();
}

void BlockListViewController::loadData()
{
    auto protector = shared_from_this();
    if (!m_aTableView)
        return;
    if (!probe()) {
        finishStep(true);
        return;
    }
    // Incremented on every load, then overridden to 1 by a refresh; after a refresh, the next
    // pull-up asks for page 2.
    ++m_page;
    bool news = m_configuration.family == BlockFamily::News;
    if (m_refreshing) {
        m_page = 1;
        m_refreshing = false;
        auto json = fetcher();
        // The change check and a page 1 loaded here share one limit.
        const auto deadline = RequestDeadline::standard();
        // A list that has never had a row 0 asks from an empty start time rather than from "(null)".
        Value since = m_aUpdataTime.isAbsent() ? Value("") : m_aUpdataTime;
        // A reply of "0" rereads the cache. Any other reply loads page 1, on a background thread
        // or right here, as changedCheckLoad says.
        std::string changed = news ? json->newsUpdatajosn(since, m_aID, deadline) : json->productUpdatajosn(since, m_aID, deadline);
        if (changed == "0") {
            takeCacheAgain();
            m_aTableView->reloadData();
        } else if (m_configuration.changedCheckLoad == Page1Thread::Background) {
            startBackgroundPage1();
        } else {
            // Runs on the main thread within the same deadline as the change check.
            returnCon(deadline);
        }
        // News lists end every refresh here with the end message; product lists go on to the end
        // test below.
        if (!m_configuration.endTestAfterRefresh) {
            // A news refresh never leaves the end mark set.
            m_aTableView->setEndMark(true);
            m_aTableView->finishWithMessage(endMessage);
            finishStep(true);
            return;
        }
        m_aTableView->reloadData();
    }
    // A refresh leaves m_page at 1, so only a pull-up fetches here. A reply without a Table array
    // adds no rows but still counts as a page.
    if (m_page != 1) {
        auto json = fetcher();
        std::string page = std::to_string(m_page);
        Value reply = news ? json->json(page, m_URLString) : json->json3(page, m_URLString);
        if (const Array* rows = reply["Table"].array()) {
            m_Stitle.insert(m_Stitle.end(), rows->begin(), rows->end());
            m_rowsAsRead = false;
        }
    }
    // With m_pageNum 3, page 4 is the first to set the end mark; with no stored count (0 pages),
    // the list ends at page 1.
    if (m_page >= m_pageNum + 1) {
        m_aTableView->setEndMark(true);
        m_aTableView->finishWithMessage(endMessage);
        return;
    }
    finishStep(true);
}

std::optional<BlockListViewController::Page1> BlockListViewController::fetchPage1(
    const BlockListConfiguration& configuration, const Sources& sources, const RequestDeadline& deadline)
{
    // Static and given only Sources and the configuration, so it can run on a worker thread
    // without the screen.
    Value reply = configuration.family == BlockFamily::News ? sources.json->json("1", sources.URLString, deadline)
                                                            : sources.json->json3("1", sources.URLString, deadline);
    const Array* rows = reply["Table"].array();
    // A reply that cannot be read keeps the cache and the rows shown.
    if (!rows) {
        foundation::Log::log("page 1 of block ", sources.aID, " could not be read");
        return std::nullopt;
    }
    // The cache file holds one dictionary whose only key, "collect" plus the block id, maps to
    // page 1's rows.
    if (!sources.cachePath.empty()) {
        foundation::Dictionary roots;
        roots.set(sources.cacheKey, Value(*rows));
        ListCacheWriter::shared().write(sources.cachePath, std::move(roots));
    }
    // The count is the pagecount of the first Table1 row, passed on as the server sent it.
    return Page1 { *rows, reply["Table1"][0]["pagecount"] };
}

void BlockListViewController::takePage1(const Page1& page1, bool reload)
{
    // Replaces every row shown, including pages appended earlier.
    m_Stitle = page1.rows;
    m_rowsAsRead = false;
    if (m_configuration.flagFromRow0 && !m_Stitle.empty())
        m_flag = describe(m_Stitle.front()["flag"]);
    // Without a cache at opening there was no start time for the change check; the first page 1 gives it.
    if (m_aUpdataTime.isAbsent() && !m_Stitle.empty())
        m_aUpdataTime = m_Stitle.front()["updatetime"];
    if (reload && m_aTableView)
        m_aTableView->reloadData();
    m_pageNum = pagesFor(page1.count);
    // The count as the server sent it; a missing or null count leaves no key, which reads as 0.
    auto key = m_configuration.rowCountKey(m_aID);
    if (page1.count.isNullOrAbsent())
        foundation::UserDefaults::standard().removeObject(key);
    else
        foundation::UserDefaults::standard().setObject(page1.count, key);
}

void BlockListViewController::returnCon(const RequestDeadline& deadline)
{
    // Runs synchronously; when the reply cannot be read, the rows shown stay as they are.
    auto page1 = fetchPage1(m_configuration, sources(), deadline);
    if (page1)
        takePage1(*page1, m_configuration.page1Reloads);
}

void BlockListViewController::takeLatePage1(const Page1& page1)
{
    // Pages appended while this load was on its way followed the old page 1: paging starts again after the new
    // one, as after a refresh, so the next pull-up asks for page 2 again and no page is skipped.
    if (m_page > 1) {
        foundation::Log::log("page 1 of block ", m_aID, " arrived after page ", m_page, "; paging starts again");
        m_page = 1;
    }
    // The rows show as they arrive, in every family: a refresh that ran before them found nothing to show.
    takePage1(page1, true);
    if (!m_aTableView)
        return;
    // The end mark follows the count that came with the rows, as the refresh's end test would have with it.
    bool end = m_configuration.endTestAfterRefresh && m_page >= 1 && m_page >= m_pageNum + 1;
    m_aTableView->setEndMark(end);
}

void BlockListViewController::startBackgroundPage1()
{
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The configuration is an entry of the static table (each kind passes its forKind entry), so the thread may
    // hold it past this screen.
    foundation::Thread::detach([weak, sources = sources(), configuration = &m_configuration] {
        // The fetch gets its own standard deadline, counted from the moment the worker starts it.
        auto page1 = fetchPage1(*configuration, sources, RequestDeadline::standard());
        if (!page1)
            return;
        // The result returns to the main thread; a screen that is already gone drops it, but the
        // cache write has already happened.
        foundation::RunLoop::main().post([weak, page1 = std::move(*page1)] {
            if (auto self = std::static_pointer_cast<BlockListViewController>(weak.lock()))
                self->takeLatePage1(page1);
        });
    });
}

void BlockListViewController::goUpView()
{
    // Keeps the screen alive through the pop, which can release the navigation's reference to it.
    auto protector = shared_from_this();
    if (auto* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
    // Only the top-level kinds, RQNews and RQProduct, also switch to the first tab.
    if (m_configuration.backSelectsFirstTab) {
        if (auto tabs = varexTabBarController(*this))
            tabs->setSelectedIndex(0);
    }
}

void BlockListViewController::tap(ui::GestureRecognizer&) { foundation::Log::write("tap:"); }

int BlockListViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(m_Stitle.size());
}

std::shared_ptr<BlockRowCell> BlockListViewController::rowView(ui::TableView& tableView, BlockRowLayout layout)
{
    // A cell of the wanted layout comes first from the spares set aside earlier, then from the
    // reuse queue. Queued cells of another layout become spares, and cells that are not
    // BlockRowCells are dropped. Only when both sources are exhausted is a new cell made.
    auto spare = std::find_if(m_spareRowViews.begin(), m_spareRowViews.end(),
        [layout](const auto& cell) { return cell->layout() == layout; });
    if (spare != m_spareRowViews.end()) {
        auto cell = std::move(*spare);
        m_spareRowViews.erase(spare);
        return cell;
    }
    while (auto reused = tableView.dequeueReusableCellWithIdentifier(m_configuration.reuseIdentifier)) {
        auto cell = std::dynamic_pointer_cast<BlockRowCell>(reused);
        if (!cell)
            continue;
        if (cell->layout() == layout)
            return cell;
        m_spareRowViews.push_back(std::move(cell));
    }
    return BlockRowCell::create(layout, m_configuration.reuseIdentifier);
}

std::shared_ptr<ui::TableViewCell> BlockListViewController::cellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    const Value& row = m_Stitle[static_cast<std::size_t>(indexPath.row)];
    // RowFlag lists record each row's flag as the row is drawn.
    if (m_configuration.rowKind == RowKindRule::RowFlag)
        m_flag = describe(row["flag"]);
    // Every row of one screen uses the same layout, chosen by whether the screen is a sub-block
    // list.
    auto layout = isSubBlockList() ? m_configuration.subBlockLayout : m_configuration.itemLayout;
    auto cell = rowView(tableView, layout);
    cell->fill(row, indexPath.row, m_noPictureAddress);
    return cell;
}

double BlockListViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // NewsBanner makes row 0 150 points tall and the others 45, or every row 45 on a sub-block
    // list. ByM gives 65 for every row when m is 1. Products gives 65 or 87.
    switch (m_configuration.rowHeights) {
    case RowHeightRule::NewsBanner:
        if (isSubBlockList())
            return 45;
        return indexPath.row == 0 ? 150 : 45;
    case RowHeightRule::ByM:
        if (m_m == 1)
            return 65;
        return indexPath.row == 0 ? 150 : 45;
    case RowHeightRule::Products:
        return isSubBlockList() ? 65 : 87;
    }
    return 45;
}

void BlockListViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // Rows outside the list shown are ignored.
    if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < m_Stitle.size())
        openRow(static_cast<std::size_t>(indexPath.row));
}

void BlockListViewController::openRow(std::size_t index)
{
    auto protector = shared_from_this();
    Value& row = m_Stitle[index];
    // The flag is read as an integer and stored as text: 1 becomes "1" and opens a sub-list, and
    // any other value opens a detail page.
    m_flag = std::to_string(row["flag"].intValue());
    Value config = app::settings();
    std::shared_ptr<ViewController> next;
    if (m_flag == "1") {
        // The address is the server address, then "type=" with the family's list type, then the
        // apps id and this row's id as blocks_id.
        auto address = describe(config["serveripaddress"]) + "type=" + m_configuration.listType() + "&apps_id="
            + describe(config["appsid"]) + "&blocks_id=" + describe(row["id"]);
        auto list = createList(m_configuration.subBlockOpens, address, describe(row["id"]), m_otherId,
            describe(row["block_name"]));
        // Only RQNews sets m, so its GNNewList sub-list draws every row 65 tall under ByM.
        if (m_configuration.subBlockSetsM)
            list->setM(1);
        next = list;
    } else {
        bool news = m_configuration.family == BlockFamily::News;
        auto address = DetailPageAddress::forItem(config, news ? DetailPageAddress::Kind::News : DetailPageAddress::Kind::Product,
            row["id"]);
        // Only the row in memory learns its kind; the list cache keeps the rows as the server sent them.
        if (row.isDictionary()) {
            row.set("collectType", news ? "new" : "product");
            m_rowsAsRead = false;
        }
        // Title kinds use the row's title; the others use its block name plus a fixed suffix.
        auto title = m_configuration.detailTitle == DetailTitle::Title ? describe(row["title"])
                                                                       : describe(row["block_name"]) + "详情";
        auto detail = RQNewsListViewController::create(address, 1, row, title);
        if (m_configuration.detailStyletypeYes)
            detail->setStyletype("yes");
        next = detail;
    }
    // Without a navigation controller, nothing is pushed.
    if (auto* navigation = navigationController())
        navigation->pushViewController(next, true);
}

void BlockListViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    // Forwarded so that the table's pull-to-refresh sees drags.
    if (m_aTableView)
        m_aTableView->scrollViewDidScroll(scrollView);
}

void BlockListViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool)
{
    if (m_aTableView)
        m_aTableView->scrollViewDidEndDragging(scrollView);
}
