/*
 * Exercises the pull-to-refresh table and its header through simulated finger drags, direct pull
 * calls and a replaceable clock, then reads the header and footer texts, the order of start
 * callbacks and the scroll geometry. A Finger sends a begin, ten-step moves and an end to a scroll
 * view. FakeList serves rows and forwards scroll events to the table, which reports starts back to
 * it, and FakePage does the same for a header placed in a plain scroll view. The fixture binds the
 * main run loop to the test thread and pins the formatter's zone and clock to a field the tests
 * advance, restoring both in TearDown. Tables are 400 points tall with 45-point rows, and a pull
 * of 65 points arms a refresh.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/kits/PullToRefreshHeader.h"
#include "platform/kits/PullToRefreshTable.h"
#include "platform/kits/RefreshDateFormatter.h"
#include "platform/ui/Label.h"
#include "platform/ui/Touch.h"

#include <gtest/gtest.h>

#include <ctime>

using foundation::Date;
using foundation::RunLoop;
using kits::PullState;
using kits::PullToRefreshHeader;
using kits::PullToRefreshTable;
using kits::RefreshDateFormatter;

namespace {

// 2024-03-10 10:30 in Shanghai.
constexpr Date fixedNow { 1710037800 };

// One finger on a scroll view, moved in small steps as the touch deliverer would report it.
class Finger {
public:
    explicit Finger(ui::ScrollView& view)
        : m_view(view)
    {
        // The finger starts at the centre of the view in window coordinates (a null target view),
        // and every move is measured from that point.
        m_start = view.convertPointToView(view.bounds().center(), nullptr);
        m_touch.locationInWindow = m_touch.previousLocationInWindow = m_start;
        m_touch.view = view.shared_from_this();
        // Construction already sends touchesBegan, so a Finger is down from the moment it exists.
        m_view.touchesBegan(m_touches, m_event);
    }
    // Moves to `travel` points below where the finger went down (negative: above).
    void moveTo(double travel)
    {
        // The travel already covered, so a second moveTo continues from where the first stopped
        // instead of jumping back to the start.
        double from = m_touch.locationInWindow.y - m_start.y;
        m_touch.phase = ui::TouchPhase::Moved;
        // Ten equal steps from the current travel to the target: from 0 to 60 the touch passes 6,
        // 12, and so on up to 60, each step recording the previous location so the view sees small
        // deltas.
        for (int step = 1; step <= 10; ++step) {
            m_touch.previousLocationInWindow = m_touch.locationInWindow;
            m_touch.locationInWindow = { m_start.x, m_start.y + from + (travel - from) * step / 10 };
            m_view.touchesMoved(m_touches, m_event);
        }
    }
    void lift()
    {
        m_touch.phase = ui::TouchPhase::Ended;
        m_view.touchesEnded(m_touches, m_event);
    }

private:
    ui::ScrollView& m_view;
    graphics::Point m_start;
    ui::Touch m_touch;
    // Members initialize in declaration order: the set points at m_touch and the event holds the
    // set, so these three must stay in this order.
    ui::TouchSet m_touches { &m_touch };
    ui::Event m_event { ui::EventType::Touches, 0, m_touches };
};

// A list as the application's lists use the table: data source, delegate that forwards the scroll events, and
// pulling delegate that records the callbacks.
class FakeList : public ui::TableViewDataSource, public ui::TableViewDelegate, public kits::PullToRefreshTableDelegate {
public:
    int numberOfRowsInSection(ui::TableView&, int) override { return rows; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath&) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("Cell");
        return cell ? cell : ui::TableViewCell::create(ui::TableViewCellStyle::Default, "Cell");
    }
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 45; }
    // The drag tests depend on these forwards to reach the table; direct pullUp and pullDown calls
    // do not use them.
    void scrollViewDidScroll(ui::ScrollView& scrollView) override { table->scrollViewDidScroll(scrollView); }
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) override { table->scrollViewDidEndDragging(scrollView); }
    // Starts are recorded by name, so a test can compare the whole sequence of starts at once.
    void pullDownStarted(PullToRefreshTable&) override { calls.push_back("down"); }
    void pullUpStarted(PullToRefreshTable&) override { calls.push_back("up"); }

    int rows = 20;
    std::shared_ptr<PullToRefreshTable> table;
    std::vector<std::string> calls;
};

// Depth-first walk that gathers the text of every label under view, used to check whether a
// message ever reached the screen.
void collectTexts(const ui::View& view, std::vector<std::string>& texts)
{
    if (auto* label = dynamic_cast<const ui::Label*>(&view))
        texts.push_back(label->text());
    for (const auto& subview : view.subviews())
        collectTexts(*subview, texts);
}

class PullToRefreshTableTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The main run loop is bound to this thread and cleared before and after each test, so
        // nothing queued by one test runs in another.
        RunLoop::adoptCurrentThread();
        RunLoop::main().reset();
        RefreshDateFormatter::setTimeZone("Asia/Shanghai");
        // The lambda reads m_now on every call, so a test moves the clock just by assigning that
        // field before a finish.
        RefreshDateFormatter::setNowFunction([this] { return m_now; });
    }
    void TearDown() override
    {
        RefreshDateFormatter::setNowFunction(nullptr);
        RefreshDateFormatter::setTimeZone({});
        RunLoop::main().reset();
    }

    // A 320 x 400 table in a window-sized root view, loaded with `rows` rows of 45 points.
    std::shared_ptr<FakeList> makeList(int rows = 20)
    {
        auto list = std::make_shared<FakeList>();
        list->rows = rows;
        // The table is 400 points tall at y 60; with 45-point rows, 20 rows give 900 points of
        // content and 2 rows give 90, which the geometry expectations below are derived from.
        list->table = PullToRefreshTable::create({ 0, 60, 320, 400 }, list);
        list->table->setDataSource(list);
        list->table->setDelegate(list);
        m_root->addSubview(list->table);
        // Layout runs now, so the header and footer frames are placed before the test reads them.
        m_root->layoutIfNeeded();
        return list;
    }

    // fixedNow is 10:30 in the chosen zone; tests add seconds to it, for example 120 for 10:32.
    Date m_now = fixedNow;
    ui::ViewPtr m_root = ui::View::create({ 0, 0, 320, 568 });
};

TEST_F(PullToRefreshTableTest, ADragDownShowsTheStatesAndAReleaseBeyondTheTriggerRefreshes)
{
    auto list = makeList();
    auto& table = *list->table;
    EXPECT_EQ(table.header().statusText(), "下拉刷新");
    EXPECT_EQ(table.header().lastUpdatedText(), "") << "no refresh has finished yet";

    // Beyond the top the content follows the finger at half speed: a travel of 130 pulls 65 points.
    struct Step {
        double travel;
        const char* status;
    } steps[] = {
        { 60, "下拉刷新" },
        { 128, "下拉刷新" },
        { 130, "释放刷新" },
        { 100, "下拉刷新" },
        { 170, "释放刷新" },
    };
    Finger finger(table);
    for (const auto& step : steps) {
        finger.moveTo(step.travel);
        EXPECT_EQ(table.header().statusText(), step.status) << step.travel;
    }
    EXPECT_TRUE(list->calls.empty()) << "nothing starts before the release";
    // Releasing while armed starts exactly one refresh and holds the offset at the 65-point
    // trigger height while it runs.
    finger.lift();
    EXPECT_EQ(table.header().statusText(), "正在刷新");
    EXPECT_EQ(list->calls, std::vector<std::string> { "down" });
    EXPECT_EQ(table.contentOffset().y, -65) << "the header stays open while refreshing";

    // Pulling again while refreshing starts nothing more.
    Finger again(table);
    // 200 of travel is far past the trigger, so only the running refresh explains why no second
    // callback comes.
    again.moveTo(200);
    again.lift();
    EXPECT_EQ(list->calls, std::vector<std::string> { "down" });
    EXPECT_EQ(table.header().statusText(), "正在刷新");

    // The finish time comes from the clock at the moment of finish: 120 seconds after fixedNow
    // reads as 10:32.
    m_now = Date { fixedNow.timeIntervalSince1970 + 120 };
    table.finish();
    EXPECT_EQ(table.headerState(), PullState::Normal);
    EXPECT_EQ(table.header().statusText(), "下拉刷新");
    EXPECT_EQ(table.header().lastUpdatedText(), "最后更新: 今天 10:32");
    EXPECT_EQ(table.contentOffset().y, 0);
    EXPECT_EQ(table.contentInset().top, 0);

    // A release short of the trigger springs back without a callback.
    Finger shortPull(table);
    shortPull.moveTo(100);
    shortPull.lift();
    EXPECT_EQ(list->calls, std::vector<std::string> { "down" });
    EXPECT_EQ(table.header().statusText(), "下拉刷新");
    EXPECT_EQ(table.contentOffset().y, 0);

    // A day later the same finish time reads as yesterday the next time the header returns to rest.
    m_now = Date { fixedNow.timeIntervalSince1970 + 86400 + 120 };
    Finger nextDay(table);
    nextDay.moveTo(150);
    nextDay.moveTo(20);
    EXPECT_EQ(table.header().lastUpdatedText(), "最后更新: 昨天 10:32");
    nextDay.lift();
}

TEST_F(PullToRefreshTableTest, APullUpLoadsMoreUnlessTheEndMarkIsSet)
{
    struct Case {
        const char* name;
        int rows;
        bool endMark;
        std::vector<std::string> calls;
    } cases[] = {
        { "long list", 20, false, { "up" } },
        { "long list at its end", 20, true, {} },
        { "list shorter than the table", 2, false, { "up" } },
        { "short list at its end", 2, true, {} },
    };
    // Each case builds its own list and removes its table at the end, so earlier tables are not
    // left in the root for later cases.
    for (const auto& c : cases) {
        auto list = makeList(c.rows);
        auto& table = *list->table;
        table.setEndMark(c.endMark);
        EXPECT_EQ(table.footer().text(), "加载更多") << c.name;
        // The footer sits at the end of the content or at the table's bottom edge, whichever is
        // lower: 20 rows give 900, while 2 rows give 90 and so 400.
        EXPECT_EQ(table.footer().frame().minY(), std::max(c.rows * 45.0, 400.0)) << c.name;
        // pullUp starts a load without any drag; whether the callback runs is decided by the end
        // mark.
        table.pullUp();
        EXPECT_EQ(list->calls, c.calls) << c.name;
        if (!c.calls.empty()) {
            EXPECT_EQ(table.footerState(), PullState::Loading) << c.name;
            // The offset plus the 400-point height is the visible bottom edge, and it must reach
            // the footer's lower edge.
            EXPECT_GE(table.contentOffset().y + 400, table.footer().frame().maxY()) << c.name << ": footer in view";
        }
        table.finishWithMessage("All loaded!");
        EXPECT_EQ(table.footerState(), PullState::Normal) << c.name;
        // After the finish a long list rests on its last full screen, 900 - 400 = 500, and a short
        // one at 0.
        EXPECT_EQ(table.contentOffset().y, std::max(0.0, c.rows * 45.0 - 400)) << c.name;
        EXPECT_EQ(table.contentInset().bottom, 0) << c.name;

        // The end mark never stops a pull-down.
        table.pullDown();
        ASSERT_FALSE(list->calls.empty()) << c.name;
        EXPECT_EQ(list->calls.back(), "down") << c.name;
        // Finishing the pull-down as well leaves the table at rest before it is removed.
        table.finish();
        list->table->removeFromSuperview();
    }
}

TEST_F(PullToRefreshTableTest, TheProgramStartsARefreshAsAPullWould)
{
    auto list = makeList();
    auto& table = *list->table;
    // Starting from an offset of 300 shows that startRefresh moves the content to the open header
    // at -65, just as a released pull does.
    table.setContentOffset({ 0, 300 });
    table.startRefresh();
    EXPECT_EQ(list->calls, std::vector<std::string> { "down" });
    EXPECT_EQ(table.header().statusText(), "正在刷新");
    EXPECT_EQ(table.contentOffset().y, -65);

    // Neither a second start nor a pull-up runs while the refresh does.
    table.startRefresh();
    table.pullUp();
    EXPECT_EQ(list->calls, std::vector<std::string> { "down" });

    // finishWithMessage also ends a header refresh; to confirm the message never reaches the
    // screen, every label under the root is searched.
    table.finishWithMessage("All loaded!");
    std::vector<std::string> texts;
    collectTexts(*m_root, texts);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "All loaded!"), 0) << "the message is not shown";
    EXPECT_EQ(table.header().statusText(), "下拉刷新");
    // m_now was never advanced, so the recorded finish time is fixedNow and reads as 10:30 today.
    EXPECT_EQ(table.lastUpdate(), fixedNow);
    EXPECT_EQ(table.header().lastUpdatedText(), "最后更新: 今天 10:30");

    // While a pull-up load runs, neither the program nor a pull-down refreshes.
    table.pullUp();
    table.startRefresh();
    table.pullDown();
    // Only the pull-up is added; both the program start and the pull-down are ignored while the
    // load runs.
    EXPECT_EQ(list->calls, (std::vector<std::string> { "down", "up" }));
    EXPECT_EQ(table.header().statusText(), "下拉刷新");
}

TEST_F(PullToRefreshTableTest, HeaderOnlyAndFooterOnlyTablesIgnoreTheOtherPull)
{
    auto headerOnly = makeList();
    // With the header only, pullUp is ignored and the footer hidden, while pullDown still calls
    // back.
    headerOnly->table->setHeaderOnly(true);
    headerOnly->table->pullUp();
    headerOnly->table->pullDown();
    EXPECT_EQ(headerOnly->calls, std::vector<std::string> { "down" });
    EXPECT_TRUE(headerOnly->table->footer().isHidden());

    auto footerOnly = makeList();
    // A footer-only table ignores both the pull-down and a program start; only the pull-up reaches
    // the list.
    footerOnly->table->setFooterOnly(true);
    footerOnly->table->pullDown();
    footerOnly->table->startRefresh();
    footerOnly->table->pullUp();
    EXPECT_EQ(footerOnly->calls, std::vector<std::string> { "up" });
    EXPECT_TRUE(footerOnly->table->header().isHidden());
}

TEST_F(PullToRefreshTableTest, FrontMostFindsTheLastVisibleTableOnScreen)
{
    // second is added to the root after first, so it comes later among the root's subviews and
    // wins while visible.
    auto first = makeList();
    auto second = makeList();
    auto container = ui::View::create({ 0, 0, 320, 568 });
    // Created without a delegate inside its own container, which joins the root only later.
    auto nested = PullToRefreshTable::create({ 0, 0, 320, 100 });
    container->addSubview(nested);

    EXPECT_EQ(PullToRefreshTable::frontMost(*m_root), second->table.get());
    second->table->setHidden(true);
    EXPECT_EQ(PullToRefreshTable::frontMost(*m_root), first->table.get());
    m_root->addSubview(container);
    EXPECT_EQ(PullToRefreshTable::frontMost(*m_root), nested.get());
    // Moved one full width to the right, the container and its table lie outside the 320-point
    // root, so they no longer count.
    container->setFrame({ 320, 0, 320, 568 });
    EXPECT_EQ(PullToRefreshTable::frontMost(*m_root), first->table.get()) << "off screen";
    // With alpha 0 the last candidate is invisible too, and no table is returned.
    first->table->setAlpha(0);
    EXPECT_EQ(PullToRefreshTable::frontMost(*m_root), nullptr);
}

// A screen that puts the header into a plain scroll view, as a web page's pull-down refresh does.
class FakePage : public ui::ScrollViewDelegate, public kits::PullToRefreshHeaderDelegate {
public:
    // As in FakeList, the header sees scrolls and drag ends only through these forwards.
    void scrollViewDidScroll(ui::ScrollView& scrollView) override { header->scrollViewDidScroll(scrollView); }
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) override { header->scrollViewDidEndDragging(scrollView); }
    void didTriggerRefresh(PullToRefreshHeader&) override
    {
        ++triggers;
        loading = true;
    }
    // The header asks this before arming and triggering; true blocks both, as the busy drag below
    // shows.
    bool dataSourceIsLoading(PullToRefreshHeader&) override { return loading; }
    // Every request for the last update gets the current clock, so the header text follows m_now.
    std::optional<Date> dataSourceLastUpdated(PullToRefreshHeader&) override { return RefreshDateFormatter::now(); }

    std::shared_ptr<PullToRefreshHeader> header;
    int triggers = 0;
    bool loading = false;
};

TEST_F(PullToRefreshTableTest, AScrollViewHeaderRefreshesWhenNothingLoads)
{
    auto scrollView = ui::ScrollView::create({ 0, 55, 320, 410 });
    scrollView->setContentSize({ 320, 1000 });
    auto page = std::make_shared<FakePage>();
    // The header fills the 410 points just above the content origin, so pulling down uncovers it.
    page->header = PullToRefreshHeader::create({ 0, -410, 320, 410 });
    page->header->setDelegate(page);
    scrollView->setDelegate(page);
    scrollView->addSubview(page->header);
    m_root->addSubview(scrollView);
    // This instant is 14:05 in Shanghai; the 12-hour pattern of this header renders the hour as
    // 02.
    m_now = Date { 1710050700 }; // 14:05
    // The text is rebuilt here from dataSourceLastUpdated, which returns the clock value just set.
    page->header->refreshLastUpdatedDate();
    EXPECT_EQ(page->header->lastUpdatedText(), "最后更新时间: 03月10 02:05");

    // While the page reports loading, a pull neither arms nor triggers.
    page->loading = true;
    Finger busy(*scrollView);
    busy.moveTo(200);
    EXPECT_EQ(page->header->statusText(), "下拉刷新");
    busy.lift();
    EXPECT_EQ(page->triggers, 0);
    // With no refresh triggered, the release springs the content back to an offset of 0.
    EXPECT_EQ(scrollView->contentOffset().y, 0);

    page->loading = false;
    Finger finger(*scrollView);
    finger.moveTo(200);
    EXPECT_EQ(page->header->statusText(), "释放刷新");
    finger.lift();
    EXPECT_EQ(page->triggers, 1);
    EXPECT_EQ(page->header->statusText(), "正在刷新");
    // While loading, a 65-point top inset holds the header open, matching the offset of -65.
    EXPECT_EQ(scrollView->contentInset().top, 65);
    EXPECT_EQ(scrollView->contentOffset().y, -65);

    // Scrolling the content up while loading narrows the opening.
    scrollView->setContentOffset({ 0, -20 });
    // An offset of -20 leaves a top inset of 20, the part of the header still pulled into view.
    EXPECT_EQ(scrollView->contentInset().top, 20);

    // Loading is cleared first, and the finish call then closes the inset and returns the text and
    // offset to rest.
    page->loading = false;
    page->header->dataSourceDidFinishLoading(*scrollView);
    EXPECT_EQ(page->header->statusText(), "下拉刷新");
    EXPECT_EQ(scrollView->contentInset().top, 0);
    EXPECT_EQ(scrollView->contentOffset().y, 0);
}

}
