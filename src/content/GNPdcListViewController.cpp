/*
 * Binds the block-list engine to the GNPdcList configuration: the constructor passes
 * BlockListConfiguration::forKind(GNPdcList) along with the URL, plan id, other id and title, and
 * create builds one through make.
 */
#include "content/GNPdcListViewController.h"

GNPdcListViewController::GNPdcListViewController(CreateKey key, std::string URLString, std::string planId, int otherId, std::string titile)
    : BlockListViewController(key, BlockListConfiguration::forKind(BlockListKind::GNPdcList), std::move(URLString),
        std::move(planId), otherId, std::move(titile))
{
}

std::shared_ptr<GNPdcListViewController> GNPdcListViewController::create(std::string URLString, std::string planId, int otherId, std::string titile)
{
    return make<GNPdcListViewController>(std::move(URLString), std::move(planId), otherId, std::move(titile));
}
