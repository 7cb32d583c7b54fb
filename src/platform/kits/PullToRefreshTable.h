#pragma once

#include "platform/foundation/Value.h"
#include "platform/kits/LoadMoreFooter.h"
#include "platform/kits/PullToRefreshHeader.h"
#include "platform/kits/PullToRefreshTableDelegate.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <optional>
#include <string>

namespace kits {

// A table with a pull-down refresh header above its rows and a pull-up load-more footer below them. The owner
// (its table delegate) forwards scrollViewDidScroll and scrollViewDidEndDragging, which drive both: a pull
// released beyond the trigger distance keeps the header or footer open and calls the pulling delegate (held
// weakly) until finish(). While the end mark is set a pull-up does nothing. Refresh and load never run at once.
// Main thread.
class PullToRefreshTable : public ui::TableView {
public:
    static constexpr double triggerDistance = PullToRefreshHeader::triggerDistance;

    PullToRefreshTable(CreateKey key, const graphics::Rect& frame, std::weak_ptr<PullToRefreshTableDelegate> pullingDelegate);
    ~PullToRefreshTable() override;
    static std::shared_ptr<PullToRefreshTable> create(const graphics::Rect& frame,
        std::weak_ptr<PullToRefreshTableDelegate> pullingDelegate = {});

    std::shared_ptr<PullToRefreshTableDelegate> pullingDelegate() const { return m_pullingDelegate.lock(); }
    void setPullingDelegate(std::weak_ptr<PullToRefreshTableDelegate> delegate) { m_pullingDelegate = std::move(delegate); }

    // A refresh started by the program: scrolls to the top, opens the header and calls pullDownStarted, as a
    // released pull-down does. Nothing while a refresh or load runs.
    void startRefresh();
    // The owner's scroll-view delegate events, given this table.
    void scrollViewDidScroll(ui::ScrollView& scrollView);
    void scrollViewDidEndDragging(ui::ScrollView& scrollView);

    // The end of the list: while set, pull-ups load nothing.
    void setEndMark(bool reached) { m_endMark = reached; }
    bool endMark() const { return m_endMark; }
    // Ends the running refresh or load: header or footer back to normal; a refresh records its end as the last
    // update. Harmless when nothing runs.
    void finish();
    // The same; the message is not shown.
    void finishWithMessage(const std::string& message);

    // Only the header (no footer, no pull-up) or only the footer.
    bool headerOnly() const { return m_headerOnly; }
    void setHeaderOnly(bool only);
    bool footerOnly() const { return m_footerOnly; }
    void setFooterOnly(bool only);

    PullState headerState() const { return m_header->state(); }
    PullState footerState() const { return m_footer->state(); }
    // When the last refresh finished (RefreshDateFormatter's clock).
    std::optional<foundation::Date> lastUpdate() const { return m_lastUpdate; }
    PullToRefreshHeader& header() const { return *m_header; }
    LoadMoreFooter& footer() const { return *m_footer; }

    // For the device driver: the front-most visible table of this kind under `root`, or nullptr.
    static PullToRefreshTable* frontMost(ui::View& root);
    // A finger dragging the rows down (or up) far enough and letting go, delivered to this table as touches;
    // what follows depends on the owner forwarding the scroll events, as with a real finger.
    void pullDown();
    void pullUp();

    void setContentSize(graphics::Size size) override;
    void layoutSubviews() override;

private:
    class HeaderRelay;
    friend class HeaderRelay;

    double footerTop() const;
    double pullUpDistance() const;
    void placeAccessories();
    void beginLoadingMore();
    void dragBy(double fingerTravel);
    void dragTo(double targetOffsetY);

    std::weak_ptr<PullToRefreshTableDelegate> m_pullingDelegate;
    std::shared_ptr<HeaderRelay> m_relay;
    std::shared_ptr<PullToRefreshHeader> m_header;
    std::shared_ptr<LoadMoreFooter> m_footer;
    std::optional<foundation::Date> m_lastUpdate;
    double m_restingInsetBottom = 0;
    bool m_endMark = false;
    bool m_headerOnly = false;
    bool m_footerOnly = false;
};

}
