#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

// What a push message or the notification a launch came from asks the application to do, read apart from the
// screens that carry it out. Any thread.
struct PushRoute {
    enum class Action { Nothing, OpenItem, OpenOutside };
    enum class ItemKind { News, Product };

    Action action = Action::Nothing;
    // OpenItem: the item's kind and its row id as the message gives it.
    ItemKind kind = ItemKind::News;
    foundation::Value itemId;
    // OpenOutside: the address the system opens.
    std::string address;

    // A push client's message (UTF-8 JSON, only the first "Data" item counts). An item opens only when the item's
    // "payload" equals the last remote notification's, so never before one has arrived.
    static PushRoute fromMessage(std::string_view text, const std::optional<std::string>& apnsPayload);
    // The notification a launch came from: its "type" and "id"; no payload to compare.
    static PushRoute fromLaunchNotification(const foundation::Value& userInfo);
    // "新闻" and "产品"; nothing for any other category.
    static std::optional<ItemKind> itemKind(std::string_view category);

    // OpenItem: the item's detail page under the settings' "phoneipaddress", with their "appsid".
    std::string itemAddress(const foundation::Value& settings) const;
    // OpenItem: the detail page's title.
    std::string itemTitle() const;

    bool operator==(const PushRoute&) const = default;
};
