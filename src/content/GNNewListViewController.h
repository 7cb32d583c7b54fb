#pragma once

#include "content/BlockListViewController.h"

// A news sub-block, opened from a sub-block row of a news list.
class GNNewListViewController : public BlockListViewController {
public:
    GNNewListViewController(CreateKey key, std::string URLString, std::string planId, int otherId, std::string titile);
    static std::shared_ptr<GNNewListViewController> create(std::string URLString, std::string planId, int otherId, std::string titile);

    // 1 when the news list of a navigation entry opened this list; the row heights follow it.
    using BlockListViewController::setM;
};
