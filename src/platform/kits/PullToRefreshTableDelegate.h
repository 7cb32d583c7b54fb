#pragma once

namespace kits {

class PullToRefreshTable;

// The pulling delegate of a pull-to-refresh table; both methods are optional. Main thread.
class PullToRefreshTableDelegate {
public:
    virtual ~PullToRefreshTableDelegate() = default;
    // A pull-down was released beyond the trigger distance, or the program started a refresh.
    virtual void pullDownStarted(PullToRefreshTable&) { }
    // A pull-up was released beyond the trigger distance while the end mark was clear.
    virtual void pullUpStarted(PullToRefreshTable&) { }
};

}
