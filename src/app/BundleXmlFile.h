#pragma once

#include "platform/foundation/XmlEventReader.h"

#include <string>

namespace app {

// Parses the main bundle's resource "<fileName>.xml" into `delegate`; a file that is missing, unreadable or not
// well-formed is named in a log line, since the settings it holds are then absent.
void parseBundleXml(const std::string& fileName, foundation::XmlEventDelegate& delegate);

}
