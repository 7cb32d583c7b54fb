#pragma once

#include "platform/kits/PullState.h"
#include "platform/kits/PullToRefreshHeaderDelegate.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>

namespace ui {
class Label;
class ScrollView;
}

namespace kits {

enum class LastUpdateStyle {
    // "最后更新时间: " and "MM月dd hh:mm".
    Absolute,
    // "最后更新: " and "今天", "昨天", "前天" with "HH:mm", else "yyyy-MM-dd HH:mm".
    Relative,
};

// A pull-down refresh header placed above a scroll view's content (frame (0, -h, w, h)); its texts stand at its
// bottom edge. It shows "下拉刷新" at rest or pulled less than the trigger distance, "释放刷新" beyond it and
// "正在刷新" while loading, and under that the last-update line. The owner forwards the scroll view's events to it;
// released beyond the trigger distance it stays open (top content inset) and tells its delegate, until told that
// loading finished. The delegate is held weakly. Main thread.
class PullToRefreshHeader : public ui::View {
public:
    static constexpr double triggerDistance = 65;

    PullToRefreshHeader(CreateKey key, const graphics::Rect& frame, LastUpdateStyle style);
    static std::shared_ptr<PullToRefreshHeader> create(const graphics::Rect& frame,
        LastUpdateStyle style = LastUpdateStyle::Absolute);

    std::shared_ptr<PullToRefreshHeaderDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PullToRefreshHeaderDelegate> delegate) { m_delegate = std::move(delegate); }

    PullState state() const { return m_state; }
    const std::string& statusText() const;
    const std::string& lastUpdatedText() const;

    // Asks the delegate for the last update time and rewrites the line.
    void refreshLastUpdatedDate();

    // Forwarded scroll events.
    void scrollViewDidScroll(ui::ScrollView& scrollView);
    void scrollViewDidEndDragging(ui::ScrollView& scrollView);
    // Closes the header (animated) and rewrites the last-update line.
    void dataSourceDidFinishLoading(ui::ScrollView& scrollView);
    // Opens the header as a released pull would: scrolls to show it, shows it loading and tells the delegate.
    // False (nothing done) while it is loading already or the delegate says loading runs.
    bool beginRefreshing(ui::ScrollView& scrollView);

    // How far the content is pulled below its resting top, in points.
    double pullDistance(const ui::ScrollView& scrollView) const;

    void layoutSubviews() override;

private:
    void setState(PullState state);
    bool delegateIsLoading();
    void open(ui::ScrollView& scrollView);

    std::weak_ptr<PullToRefreshHeaderDelegate> m_delegate;
    std::shared_ptr<ui::Label> m_statusLabel;
    std::shared_ptr<ui::Label> m_lastUpdatedLabel;
    LastUpdateStyle m_style;
    PullState m_state = PullState::Normal;
    // The scroll view's own top inset, put back when the header closes.
    double m_restingInsetTop = 0;
};

}
