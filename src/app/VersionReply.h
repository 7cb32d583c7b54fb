#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

// The reply to the version request ("type=app"), read by the launch and by the menu's update check.
namespace VersionReply {

// The newest version the reply names: the "version" of its first "Table" row, a text or a number of 1 to 32
// characters. An error page, a broken or empty reply, a null, a dictionary or a text longer than any version names
// none.
std::optional<std::string> offeredVersion(const foundation::Value& reply);

}
