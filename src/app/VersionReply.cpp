#include "app/VersionReply.h"

#include "platform/foundation/TextUtil.h"

namespace VersionReply {

namespace {

constexpr std::size_t longestVersion = 32;

}

std::optional<std::string> offeredVersion(const foundation::Value& reply)
{
    const auto& value = reply["Table"][0]["version"];
    // A number is a version as the server's own pages print it ("1.5").
    if (!value.isText() && !value.isInteger() && !value.isReal())
        return std::nullopt;
    auto version = foundation::describe(value);
    if (version.empty() || foundation::codePointCount(version) > longestVersion)
        return std::nullopt;
    return version;
}

}
