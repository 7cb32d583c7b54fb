#pragma once

#include "platform/foundation/Value.h"

#include <optional>

namespace kits {

class PullToRefreshHeader;

// What a pull-down refresh header tells and asks its delegate; every method is optional. Main thread.
class PullToRefreshHeaderDelegate {
public:
    virtual ~PullToRefreshHeaderDelegate() = default;
    // The header was released beyond its trigger distance (or opened by the program) and now shows it is loading.
    virtual void didTriggerRefresh(PullToRefreshHeader&) { }
    // While true the header neither arms nor triggers.
    virtual bool dataSourceIsLoading(PullToRefreshHeader&) { return false; }
    // The time its last-update line shows; none leaves the line empty.
    virtual std::optional<foundation::Date> dataSourceLastUpdated(PullToRefreshHeader&) { return std::nullopt; }
};

}
