/*
 * Sets up a block list whose configuration is the RQProduct kind, handing the address, plan id,
 * other id and title unchanged to BlockListViewController; create() builds one through make.
 */
#include "content/RQProductViewController.h"

RQProductViewController::RQProductViewController(CreateKey key, std::string URLString, std::string planId, int otherId, std::string titile)
    : BlockListViewController(key, BlockListConfiguration::forKind(BlockListKind::RQProduct), std::move(URLString),
        std::move(planId), otherId, std::move(titile))
{
}

std::shared_ptr<RQProductViewController> RQProductViewController::create(std::string URLString, std::string planId, int otherId, std::string titile)
{
    return make<RQProductViewController>(std::move(URLString), std::move(planId), otherId, std::move(titile));
}
