#pragma once

#include "platform/foundation/Value.h"

#include <string>

// The address of an item's detail page on the phone site, as the lists, the carousel, the favourites and the
// push messages open it.
namespace DetailPageAddress {

enum class Kind { News, Product };

// "phoneipaddress", then "/NewsDetail.aspx?nid=" or "/ProductsDetial.aspx?pid=" with the item's id and "&apps_id="
// with the application's id. Each value is escaped on its own, so that an id cannot add or replace a parameter, and
// an id that needs no escaping stays as it is; a missing value is empty.
std::string forItem(const foundation::Value& settings, Kind kind, const foundation::Value& id);

}
