#pragma once

#include "content/BlockListViewController.h"

// A product sub-block, opened from the product list or from a GNPdcViewController.
class GNPdcListViewController : public BlockListViewController {
public:
    GNPdcListViewController(CreateKey key, std::string URLString, std::string planId, int otherId, std::string titile);
    static std::shared_ptr<GNPdcListViewController> create(std::string URLString, std::string planId, int otherId, std::string titile);
};
