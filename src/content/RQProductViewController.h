#pragma once

#include "content/BlockListViewController.h"

// The product list of a navigation entry's block.
class RQProductViewController : public BlockListViewController {
public:
    RQProductViewController(CreateKey key, std::string URLString, std::string planId, int otherId, std::string titile);
    static std::shared_ptr<RQProductViewController> create(std::string URLString, std::string planId, int otherId, std::string titile);
};
