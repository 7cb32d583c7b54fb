/*
 * Turns a push message's JSON, or a launch notification's fields, into a PushRoute: the message's
 * first "Data" item picks the action from "AfterAction", and the helpers fill in an item to open
 * or an address for the system.
 */
#include "app/PushRoute.h"

#include "platform/foundation/JsonReader.h"
#include "platform/foundation/Url.h"
#include "web/DetailPageAddress.h"

using foundation::describe;
using foundation::Value;

namespace {

PushRoute openItem(PushRoute::ItemKind kind, const Value& itemId)
{
    PushRoute route;
    route.action = PushRoute::Action::OpenItem;
    route.kind = kind;
    route.itemId = itemId;
    return route;
}

// Only a text can be opened; any other value asks for nothing.
PushRoute openOutside(const Value& address)
{
    PushRoute route;
    if (const auto* text = address.textPointer()) {
        route.action = PushRoute::Action::OpenOutside;
        route.address = *text;
    }
    return route;
}

}

std::optional<PushRoute::ItemKind> PushRoute::itemKind(std::string_view category)
{
    if (category == "新闻")
        return ItemKind::News;
    if (category == "产品")
        return ItemKind::Product;
    return std::nullopt;
}

PushRoute PushRoute::fromMessage(std::string_view text, const std::optional<std::string>& apnsPayload)
{
    const auto message = foundation::JsonReader::parse(text);
    // Unparsable text, an empty one included, asks for nothing.
    if (!message)
        return {};
    const Value& item = (*message)["Data"][0];
    if (item.isNullOrAbsent())
        return {};
    const std::string action = item["AfterAction"].textOr("");
    const Value& details = item["Action"];
    if (details.isNullOrAbsent())
        return {};

    // StartApp opens an item only for a known category and an item "payload" equal to the stored
    // notification payload: "abc" against "abc" gives OpenItem with "CategoryID" as the item id.
    if (action == "StartApp") {
        const auto kind = itemKind(details["CategoryName"].textOr(""));
        const auto* payload = item["payload"].textPointer();
        if (kind && payload && apnsPayload && *payload == *apnsPayload)
            return openItem(*kind, details["CategoryID"]);
    } else if (action == "OpenPage") {
        // OpenPage opens "WebAddress" only when "OpenConfirm" is exactly the text "True".
        if (details["OpenConfirm"].textOr("") == "True")
            return openOutside(details["WebAddress"]);
    } else if (action == "DownloadApp") {
        // DownloadApp opens "DownloadAddress" with no further check.
        return openOutside(details["DownloadAddress"]);
    }
    return {};
}

PushRoute PushRoute::fromLaunchNotification(const Value& userInfo)
{
    // A non-text "type" is turned into its description, which matches neither category.
    if (const auto kind = itemKind(describe(userInfo["type"])))
        return openItem(*kind, userInfo["id"]);
    return {};
}

std::string PushRoute::itemAddress(const Value& settings) const
{
    // Any kind but News asks for the product page.
    return DetailPageAddress::forItem(settings,
        kind == ItemKind::News ? DetailPageAddress::Kind::News : DetailPageAddress::Kind::Product, itemId);
}

std::string PushRoute::itemTitle() const
{
    // The record holds only the id, so the page's usual "<block name>详情" would read "(null)详情".
    return kind == ItemKind::News ? "新闻详情" : "产品详情";
}
