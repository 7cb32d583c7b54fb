/*
 * Binds the block-list engine to the GNPdc configuration: the constructor passes
 * BlockListConfiguration::forKind(GNPdc) along with the URL, plan id, other id and title, and
 * create builds one through make.
 */
#include "content/GNPdcViewController.h"

GNPdcViewController::GNPdcViewController(CreateKey key, std::string URLString, std::string planId, int otherId, std::string titile)
    : BlockListViewController(key, BlockListConfiguration::forKind(BlockListKind::GNPdc), std::move(URLString),
        std::move(planId), otherId, std::move(titile))
{
}

std::shared_ptr<GNPdcViewController> GNPdcViewController::create(std::string URLString, std::string planId, int otherId, std::string titile)
{
    return make<GNPdcViewController>(std::move(URLString), std::move(planId), otherId, std::move(titile));
}
