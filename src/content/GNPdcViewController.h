/*
 * Declares a block list of the GNPdc kind; all of its behaviour comes from BlockListViewController
 * and the configuration passed to it.
 */
#pragma once

#include "content/BlockListViewController.h"

// A product sub-block, opened from a GNPdcListViewController.
class GNPdcViewController : public BlockListViewController {
public:
    GNPdcViewController(CreateKey key, std::string URLString, std::string planId, int otherId, std::string titile);
    static std::shared_ptr<GNPdcViewController> create(std::string URLString, std::string planId, int otherId, std::string titile);
};
