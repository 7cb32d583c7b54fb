/*
 * Binds the block-list engine to the GNNewList configuration: the constructor passes
 * BlockListConfiguration::forKind(GNNewList) along with the URL, plan id, other id and title, and
 * create builds one through make.
 */
#include "content/GNNewListViewController.h"

GNNewListViewController::GNNewListViewController(CreateKey key, std::string URLString, std::string planId, int otherId, std::string titile)
    : BlockListViewController(key, BlockListConfiguration::forKind(BlockListKind::GNNewList), std::move(URLString),
        std::move(planId), otherId, std::move(titile))
{
}

std::shared_ptr<GNNewListViewController> GNNewListViewController::create(std::string URLString, std::string planId, int otherId, std::string titile)
{
    return make<GNNewListViewController>(std::move(URLString), std::move(planId), otherId, std::move(titile));
}
