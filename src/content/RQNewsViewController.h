#pragma once

#include "content/BlockListViewController.h"

// The news list of a navigation entry's block.
class RQNewsViewController : public BlockListViewController {
public:
    RQNewsViewController(CreateKey key, std::string URLString, std::string planId, int otherId, std::string titile);
    static std::shared_ptr<RQNewsViewController> create(std::string URLString, std::string planId, int otherId, std::string titile);
};
