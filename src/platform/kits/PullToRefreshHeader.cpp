/*
 * Runs a three-state machine on forwarded scroll events, measuring how far the content is pulled
 * past the scroll view's resting top. Releasing at least triggerDistance past that top, or calling
 * beginRefreshing, opens the header: it records the top inset, enters Loading, widens the inset by
 * triggerDistance so the header stays in view, then calls the delegate. dataSourceDidFinishLoading
 * puts the recorded inset back and returns to Normal. While the delegate reports loading, the
 * header neither arms nor triggers; the delegate's time fills the last-update line in the style
 * chosen at creation.
 */
#include "platform/kits/PullToRefreshHeader.h"

#include "platform/kits/RefreshDateFormatter.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>

namespace kits {

namespace {

// The duration for opening, the programmatic scroll and closing.
constexpr double animationDuration = 0.3;

std::shared_ptr<ui::Label> makeLabel(const graphics::Font& font)
{
    auto label = ui::Label::create();
    label->setFont(font);
    label->setTextColor(graphics::Color::fromRGB(87 / 255.0, 108 / 255.0, 137 / 255.0));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setBackgroundColor(graphics::Color::clear());
    // The labels stretch with the header's width.
    label->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    return label;
}

}

PullToRefreshHeader::PullToRefreshHeader(CreateKey key, const graphics::Rect& frame, LastUpdateStyle style)
    : View(key, frame)
    , m_statusLabel(makeLabel(graphics::Font::boldSystemFont(13)))
    , m_lastUpdatedLabel(makeLabel(graphics::Font::systemFont(12)))
    , m_style(style)
{
    setUserInteractionEnabled(false);
    setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    m_statusLabel->setText("下拉刷新");
}

std::shared_ptr<PullToRefreshHeader> PullToRefreshHeader::create(const graphics::Rect& frame, LastUpdateStyle style)
{
    auto header = make<PullToRefreshHeader>(frame, style);
    header->addSubview(header->m_statusLabel);
    header->addSubview(header->m_lastUpdatedLabel);
    header->setNeedsLayout();
    header->layoutIfNeeded();
    return header;
}

const std::string& PullToRefreshHeader::statusText() const { return m_statusLabel->text(); }

const std::string& PullToRefreshHeader::lastUpdatedText() const { return m_lastUpdatedLabel->text(); }

void PullToRefreshHeader::layoutSubviews()
{
    double width = bounds().width();
    double height = bounds().height();
    // Both texts are fixed to the bottom edge: in a 65-point header the status label sits at y 17
    // and the last-update label at y 35.
    m_statusLabel->setFrame({ 0, height - 48, width, 20 });
    m_lastUpdatedLabel->setFrame({ 0, height - 30, width, 20 });
}

void PullToRefreshHeader::refreshLastUpdatedDate()
{
    auto delegate = m_delegate.lock();
    // With no delegate, or no time from it, the line is cleared.
    auto time = delegate ? delegate->dataSourceLastUpdated(*this) : std::nullopt;
    if (!time) {
        m_lastUpdatedLabel->setText({});
        return;
    }
    if (m_style == LastUpdateStyle::Relative)
        m_lastUpdatedLabel->setText("最后更新: " + RefreshDateFormatter::relativeText(*time, RefreshDateFormatter::now()));
    else
        m_lastUpdatedLabel->setText("最后更新时间: " + RefreshDateFormatter::format(*time, "MM月dd hh:mm"));
}

void PullToRefreshHeader::setState(PullState state)
{
    // A repeated state is ignored, so texts and the date line are rewritten only on a change.
    if (state == m_state)
        return;
    m_state = state;
    switch (state) {
    case PullState::Normal:
        m_statusLabel->setText("下拉刷新");
        // The words for today and yesterday move on with the clock, so the line is rewritten whenever it shows.
        refreshLastUpdatedDate();
        break;
    case PullState::Pulling:
        m_statusLabel->setText("释放刷新");
        break;
    case PullState::Loading:
        m_statusLabel->setText("正在刷新");
        break;
    }
}

bool PullToRefreshHeader::delegateIsLoading()
{
    auto delegate = m_delegate.lock();
    return delegate && delegate->dataSourceIsLoading(*this);
}

double PullToRefreshHeader::pullDistance(const ui::ScrollView& scrollView) const
{
    // While loading, the scroll view's inset includes the opening, so the distance is measured
    // from the recorded resting inset. With a resting inset of 0 and the header open at offset
    // -65, this gives 65, not 0.
    double restingTop = m_state == PullState::Loading ? m_restingInsetTop : scrollView.contentInset().top;
    return -(scrollView.contentOffset().y + restingTop);
}

void PullToRefreshHeader::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    if (m_state == PullState::Loading) {
        // Content pushed up while loading narrows the opening, so no gap stays above it.
        auto inset = scrollView.contentInset();
        // The opening is clamped to 0 through triggerDistance: with a resting inset of 0 and the
        // offset at -30, the inset becomes 30; content pushed above the top gives 0.
        inset.top = m_restingInsetTop + std::clamp(pullDistance(scrollView), 0.0, triggerDistance);
        scrollView.setContentInset(inset);
        return;
    }
    // State changes only while the finger is down, so the bounce back after a release leaves it
    // alone.
    if (!scrollView.isDragging() || delegateIsLoading())
        return;
    // A pull of 70 arms the header; going back to 60 returns it to Normal.
    setState(pullDistance(scrollView) >= triggerDistance ? PullState::Pulling : PullState::Normal);
}

void PullToRefreshHeader::scrollViewDidEndDragging(ui::ScrollView& scrollView)
{
    if (m_state == PullState::Loading)
        return;
    if (pullDistance(scrollView) < triggerDistance || delegateIsLoading()) {
        setState(PullState::Normal);
        return;
    }
    // Keeps the header alive through the delegate call, which might remove it.
    auto protector = shared_from_this();
    open(scrollView);
    if (auto delegate = m_delegate.lock())
        delegate->didTriggerRefresh(*this);
}

bool PullToRefreshHeader::beginRefreshing(ui::ScrollView& scrollView)
{
    if (m_state == PullState::Loading || delegateIsLoading())
        return false;
    auto protector = shared_from_this();
    open(scrollView);
    // Scrolls far enough to show the whole opening, to an offset of -(resting inset + 65).
    ui::View::animate(animationDuration, [&] {
        scrollView.setContentOffset({ scrollView.contentOffset().x, -(m_restingInsetTop + triggerDistance) });
    });
    if (auto delegate = m_delegate.lock())
        delegate->didTriggerRefresh(*this);
    return true;
}

void PullToRefreshHeader::open(ui::ScrollView& scrollView)
{
    // Recorded before the inset widens; otherwise closing would put back the opened inset. Both
    // callers return early while Loading, so this is always the scroll view's own inset.
    m_restingInsetTop = scrollView.contentInset().top;
    setState(PullState::Loading);
    ui::View::animate(animationDuration, [&] {
        auto inset = scrollView.contentInset();
        inset.top = m_restingInsetTop + triggerDistance;
        scrollView.setContentInset(inset);
    });
}

void PullToRefreshHeader::dataSourceDidFinishLoading(ui::ScrollView& scrollView)
{
    // When not loading, only the date line is rewritten.
    if (m_state != PullState::Loading) {
        refreshLastUpdatedDate();
        return;
    }
    auto protector = shared_from_this();
    setState(PullState::Normal);
    ui::View::animate(animationDuration, [&] {
        auto inset = scrollView.contentInset();
        inset.top = m_restingInsetTop;
        scrollView.setContentInset(inset);
        // Snaps the content back only when it shows above the resting top and no finger holds it.
        if (scrollView.contentOffset().y < -m_restingInsetTop && !scrollView.isDragging())
            scrollView.setContentOffset({ scrollView.contentOffset().x, -m_restingInsetTop });
    });
}

}
