// Push messages and launch notifications: whatever the text, the route is one the application can carry out, it
// opens an item only for the payload of the notification just seen, and a message written from the route reads
// back as the same route.
#include "FuzzSupport.h"

#include "app/PushRoute.h"
#include "platform/foundation/JsonReader.h"
#include "platform/foundation/JsonWriter.h"

using foundation::Dictionary;
using foundation::JsonReader;
using foundation::Value;

namespace {

const Value& settings()
{
    static const Value value(Dictionary { { "phoneipaddress", Value("http://pages.test/phone") }, { "appsid", Value(7) } });
    return value;
}

// The message that asks for exactly this route.
std::string messageFor(const PushRoute& route, const std::optional<std::string>& apnsPayload)
{
    Dictionary item;
    Dictionary action;
    switch (route.action) {
    case PushRoute::Action::Nothing:
        return R"({"Data":[]})";
    case PushRoute::Action::OpenItem:
        item.set("AfterAction", Value("StartApp"));
        item.set("payload", Value(apnsPayload.value_or("")));
        action.set("CategoryName", Value(route.kind == PushRoute::ItemKind::News ? "新闻" : "产品"));
        if (!route.itemId.isAbsent())
            action.set("CategoryID", route.itemId);
        break;
    case PushRoute::Action::OpenOutside:
        item.set("AfterAction", Value("DownloadApp"));
        action.set("DownloadAddress", Value(route.address));
        break;
    }
    item.set("Action", Value(std::move(action)));
    return foundation::toJson(Value(Dictionary { { "Data", Value(foundation::Array { Value(std::move(item)) }) } }));
}

// Routes alike as far as the application can tell: JSON turns whole reals into integers.
bool sameRoute(const PushRoute& a, const PushRoute& b)
{
    return a.action == b.action && a.kind == b.kind && a.address == b.address && a.itemId.isAbsent() == b.itemId.isAbsent()
        && foundation::toJson(a.itemId) == foundation::toJson(b.itemId);
}

void checkItem(const PushRoute& route)
{
    if (route.action != PushRoute::Action::OpenItem)
        return;
    const auto address = route.itemAddress(settings());
    const char* page = route.kind == PushRoute::ItemKind::News ? "http://pages.test/phone/NewsDetail.aspx?nid="
                                                                : "http://pages.test/phone/ProductsDetial.aspx?pid=";
    FUZZ_CHECK(address.starts_with(page));
    FUZZ_CHECK(address.ends_with("&apps_id=7"));
    // The message's id stays one parameter's value.
    FUZZ_CHECK(address.find_first_of("&=#? ", std::string_view(page).size()) == address.size() - std::string_view("&apps_id=7").size());
    FUZZ_CHECK(!route.itemTitle().empty());
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the last remote notification's payload: none, the message's own, another or empty.
    const auto text = bytesOf(data + 1, size - 1);
    const auto parsed = JsonReader::parse(text);
    std::optional<std::string> apnsPayload;
    switch (data[0] % 4) {
    case 0: break;
    case 1: apnsPayload = parsed ? (*parsed)["Data"][0]["payload"].textOr("p-1") : "p-1"; break;
    case 2: apnsPayload = "p-1"; break;
    case 3: apnsPayload = ""; break;
    }

    const auto route = PushRoute::fromMessage(text, apnsPayload);
    if (!parsed)
        FUZZ_CHECK(route.action == PushRoute::Action::Nothing);
    if (!apnsPayload)
        FUZZ_CHECK(route.action != PushRoute::Action::OpenItem);
    checkItem(route);
    FUZZ_CHECK(route == PushRoute::fromMessage(text, apnsPayload));
    FUZZ_CHECK(sameRoute(PushRoute::fromMessage(messageFor(route, apnsPayload), apnsPayload), route));

    // Another notification's payload changes only whether the item opens.
    const auto other = PushRoute::fromMessage(text, apnsPayload.value_or("") + "-other");
    if (route.action == PushRoute::Action::OpenItem)
        FUZZ_CHECK(other.action == PushRoute::Action::Nothing);
    else if (other.action != PushRoute::Action::OpenItem)
        FUZZ_CHECK(other == route);

    // The same text as the notification a launch came from, as the shell takes it: any JSON object.
    if (parsed && parsed->isDictionary()) {
        const auto launch = PushRoute::fromLaunchNotification(*parsed);
        FUZZ_CHECK(launch.action != PushRoute::Action::OpenOutside);
        const auto type = foundation::describe((*parsed)["type"]);
        FUZZ_CHECK((launch.action == PushRoute::Action::OpenItem) == (type == "新闻" || type == "产品"));
        checkItem(launch);
    }
    return 0;
}
