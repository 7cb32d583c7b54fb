/*
 * A table view that owns a pull-down header and a load-more footer as subviews and forwards its
 * own scroll events to both; the header reaches the table through a relay delegate. After every
 * content-size change and layout the accessories are moved: the header above the content, the
 * footer at the bottom of the rows or of the bounds, whichever is lower. A refresh and a load
 * never run together, because each side checks the other's Loading state. finish closes whichever
 * is loading, and pullDown and pullUp send made-up touch sequences through the table's own touch
 * handlers.
 */
#include "platform/kits/PullToRefreshTable.h"

#include "platform/kits/FrontMostView.h"
#include "platform/kits/RefreshDateFormatter.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace kits {

namespace {

// The duration for opening and closing the footer's space.
constexpr double animationDuration = 0.3;
// How far past the trigger distance a simulated pull goes.
constexpr double pullMargin = 15;

}

// Lets the header ask the table without the table itself being a header delegate.
class PullToRefreshTable::HeaderRelay : public PullToRefreshHeaderDelegate {
public:
    // Holds a plain reference; the table owns the relay and the header holds it only weakly, so
    // the relay never outlives the table.
    explicit HeaderRelay(PullToRefreshTable& table)
        : m_table(table)
    {
    }
    void didTriggerRefresh(PullToRefreshHeader&) override
    {
        if (auto delegate = m_table.m_pullingDelegate.lock())
            delegate->pullDownStarted(m_table);
    }
    // A running load-more counts as loading for the header, so a pull-down cannot arm during it.
    bool dataSourceIsLoading(PullToRefreshHeader&) override { return m_table.footerState() == PullState::Loading; }
    // The time finish stamps when a refresh ends.
    std::optional<foundation::Date> dataSourceLastUpdated(PullToRefreshHeader&) override { return m_table.m_lastUpdate; }

private:
    PullToRefreshTable& m_table;
};

PullToRefreshTable::PullToRefreshTable(CreateKey key, const graphics::Rect& frame,
    std::weak_ptr<PullToRefreshTableDelegate> pullingDelegate)
    : TableView(key, frame, ui::TableViewStyle::Plain)
    , m_pullingDelegate(std::move(pullingDelegate))
    , m_relay(std::make_shared<HeaderRelay>(*this))
    , m_header(PullToRefreshHeader::create({ 0, -frame.height(), frame.width(), frame.height() }, LastUpdateStyle::Relative))
    , m_footer(LoadMoreFooter::create({ 0, frame.height(), frame.width(), LoadMoreFooter::height }))
{
    // Even a short list can be pulled.
    setAlwaysBounceVertical(true);
    // Weak by the setter's type; m_relay keeps the relay alive.
    m_header->setDelegate(m_relay);
}

PullToRefreshTable::~PullToRefreshTable() = default;

std::shared_ptr<PullToRefreshTable> PullToRefreshTable::create(const graphics::Rect& frame,
    std::weak_ptr<PullToRefreshTableDelegate> pullingDelegate)
{
    auto table = make<PullToRefreshTable>(frame, std::move(pullingDelegate));
    table->addSubview(table->m_header);
    table->addSubview(table->m_footer);
    table->placeAccessories();
    return table;
}

void PullToRefreshTable::setHeaderOnly(bool only)
{
    m_headerOnly = only;
    placeAccessories();
}

void PullToRefreshTable::setFooterOnly(bool only)
{
    m_footerOnly = only;
    placeAccessories();
}

// The lower of the rows' bottom and the visible bottom: 440 points of rows in a 600-point table
// give 600.
double PullToRefreshTable::footerTop() const { return std::max(contentSize().height, bounds().height()); }

double PullToRefreshTable::pullUpDistance() const
{
    // How far the visible bottom edge lies past footerTop: offset 100 in a 600-point table with
    // footerTop 600 gives 100.
    return contentOffset().y + bounds().height() - footerTop();
}

void PullToRefreshTable::placeAccessories()
{
    double width = bounds().width();
    // At least triggerDistance tall, so the header's texts, fixed 48 and 30 points above its
    // bottom, never sit at a negative y.
    double height = std::max(bounds().height(), triggerDistance);
    m_header->setFrame({ 0, -height, width, height });
    m_header->setHidden(m_footerOnly);
    m_footer->setFrame({ 0, footerTop(), width, LoadMoreFooter::height });
    m_footer->setHidden(m_headerOnly);
}

void PullToRefreshTable::setContentSize(graphics::Size size)
{
    TableView::setContentSize(size);
    placeAccessories();
}

void PullToRefreshTable::layoutSubviews()
{
    TableView::layoutSubviews();
    placeAccessories();
}

void PullToRefreshTable::startRefresh()
{
    // No refresh while only the footer is in use or a load-more runs.
    if (m_footerOnly || footerState() == PullState::Loading)
        return;
    auto protector = shared_from_this();
    // Scrolls to the resting top first; beginRefreshing then scrolls further to show the opening.
    setContentOffset({ contentOffset().x, -contentInset().top });
    m_header->beginRefreshing(*this);
}

void PullToRefreshTable::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    assert(&scrollView == this);
    if (!m_footerOnly)
        m_header->scrollViewDidScroll(scrollView);
    // Like the header, the footer arms only while the finger is down.
    if (m_headerOnly || !isDragging() || footerState() == PullState::Loading)
        return;
    // Arming needs no end mark, no refresh running and a pull-up of at least triggerDistance.
    bool armed = !m_endMark && headerState() != PullState::Loading && pullUpDistance() >= triggerDistance;
    m_footer->setState(armed ? PullState::Pulling : PullState::Normal);
}

void PullToRefreshTable::scrollViewDidEndDragging(ui::ScrollView& scrollView)
{
    assert(&scrollView == this);
    // Keeps the table alive through the header's delegate calls and the footer's.
    auto protector = shared_from_this();
    if (!m_footerOnly)
        m_header->scrollViewDidEndDragging(scrollView);
    if (m_headerOnly || footerState() == PullState::Loading)
        return;
    // Released short of the trigger, or blocked, the footer returns to Normal.
    if (m_endMark || headerState() == PullState::Loading || pullUpDistance() < triggerDistance) {
        m_footer->setState(PullState::Normal);
        return;
    }
    beginLoadingMore();
}

void PullToRefreshTable::beginLoadingMore()
{
    // The state is set first, so the delegate and any scroll during the animation already see
    // Loading.
    m_footer->setState(PullState::Loading);
    m_restingInsetBottom = contentInset().bottom;
    // Keeps the footer in view below the rows while the load runs, even under a short list.
    View::animate(animationDuration, [&] {
        auto inset = contentInset();
        // Adds the gap between the rows and footerTop, plus the footer's height: 440 points of
        // rows in a 600-point table add 160 + 65 = 225.
        inset.bottom = m_restingInsetBottom + (footerTop() - contentSize().height) + LoadMoreFooter::height;
        setContentInset(inset);
    });
    if (auto delegate = m_pullingDelegate.lock())
        delegate->pullUpStarted(*this);
}

void PullToRefreshTable::finish()
{
    auto protector = shared_from_this();
    // The time is stamped before the header closes, because closing rewrites the line through the
    // relay, which reads m_lastUpdate.
    if (headerState() == PullState::Loading) {
        m_lastUpdate = RefreshDateFormatter::now();
        m_header->dataSourceDidFinishLoading(*this);
    }
    if (footerState() == PullState::Loading) {
        m_footer->setState(PullState::Normal);
        View::animate(animationDuration, [&] {
            auto inset = contentInset();
            inset.bottom = m_restingInsetBottom;
            setContentInset(inset);
            double highest = maximumContentOffset().y;
            // If the narrower inset leaves the content past the new lowest offset and no finger
            // holds it, it is pulled back.
            if (contentOffset().y > highest && !isDragging())
                setContentOffset({ contentOffset().x, highest });
        });
    }
}

// The message is ignored; this behaves exactly like finish.
void PullToRefreshTable::finishWithMessage(const std::string&)
{
    finish();
}

PullToRefreshTable* PullToRefreshTable::frontMost(ui::View& root)
{
    return frontMostVisible<PullToRefreshTable>(root);
}

void PullToRefreshTable::pullDown()
{
    // Aims 80 points past the top: with a minimum offset of 0 the target is -80.
    dragTo(minimumContentOffset().y - triggerDistance - pullMargin);
}

void PullToRefreshTable::pullUp()
{
    // Aims 80 points past the footer's trigger: with footerTop 600 in a 600-point table the target
    // is 80.
    dragTo(footerTop() - bounds().height() + triggerDistance + pullMargin);
}

// The finger travel that brings the content to `targetOffsetY`: past an edge the content follows at half speed.
void PullToRefreshTable::dragTo(double targetOffsetY)
{
    double start = contentOffset().y;
    double low = minimumContentOffset().y;
    double high = maximumContentOffset().y;
    double value = targetOffsetY;
    // Past an edge the content moves half as far as the finger, so the overshoot is doubled: low 0
    // and target -80 give -160, a travel of 160 from offset 0.
    if (targetOffsetY < low)
        value = low - 2 * (low - targetOffsetY);
    else if (targetOffsetY > high)
        value = high + 2 * (targetOffsetY - high);
    // A finger moving down (positive travel) lowers the offset.
    dragBy(start - value);
}

void PullToRefreshTable::dragBy(double fingerTravel)
{
    auto protector = shared_from_this();
    // The touch starts at the table's centre, in window coordinates.
    graphics::Point start = convertPointToView(bounds().center(), nullptr);
    ui::Touch touch;
    touch.phase = ui::TouchPhase::Began;
    touch.locationInWindow = touch.previousLocationInWindow = start;
    touch.view = protector;
    ui::TouchSet touches { &touch };
    ui::Event event(ui::EventType::Touches, 0, touches);
    touchesBegan(touches, event);
    // Moves about 10 points per step, at least two: a travel of 160 makes 16 steps and a travel of
    // 5 makes 2.
    int steps = std::max(2, static_cast<int>(std::ceil(std::abs(fingerTravel) / 10)));
    touch.phase = ui::TouchPhase::Moved;
    for (int step = 1; step <= steps; ++step) {
        touch.previousLocationInWindow = touch.locationInWindow;
        // Each step is placed from the start point, so rounding does not add up and the last step
        // lands exactly at the start plus the travel.
        touch.locationInWindow = { start.x, start.y + fingerTravel * step / steps };
        touchesMoved(touches, event);
    }
    touch.phase = ui::TouchPhase::Ended;
    touchesEnded(touches, event);
}

}
