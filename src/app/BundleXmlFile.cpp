/*
 * Finds "<fileName>.xml" in the main bundle and streams it through an XmlEventReader into the
 * caller's delegate, logging rather than failing when the file is missing or reports an error.
 */
#include "app/BundleXmlFile.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

namespace app {

void parseBundleXml(const std::string& fileName, foundation::XmlEventDelegate& delegate)
{
    const auto path = foundation::Bundle::mainBundle().pathForResource(fileName, "xml");
    if (!path) {
        foundation::Log::log(fileName, ".xml is missing from the bundle");
        return;
    }
    foundation::XmlEventReader reader(delegate);
    if (const auto result = reader.parseFile(*path); result.error)
        foundation::Log::log(fileName, ".xml cannot be read: ", result.error->message);
}

}
