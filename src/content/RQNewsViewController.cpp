/*
 * Configures the shared block-list screen for the RQNews kind and passes the address, plan id,
 * other id and title through unchanged; the list behaviour comes from BlockListViewController.
 */
#include "content/RQNewsViewController.h"

RQNewsViewController::RQNewsViewController(CreateKey key, std::string URLString, std::string planId, int otherId, std::string titile)
    : BlockListViewController(key, BlockListConfiguration::forKind(BlockListKind::RQNews), std::move(URLString),
        std::move(planId), otherId, std::move(titile))
{
}

std::shared_ptr<RQNewsViewController> RQNewsViewController::create(std::string URLString, std::string planId, int otherId, std::string titile)
{
    return make<RQNewsViewController>(std::move(URLString), std::move(planId), otherId, std::move(titile));
}
