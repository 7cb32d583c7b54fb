#pragma once

#include "platform/foundation/Value.h"
#include "platform/foundation/XmlEventReader.h"

#include <string>

// Reads the navigation file (mode "daohang") and the sharing-keys file (mode "share") as lists of the
// attribute dictionaries of the elements that the mode keeps.
class UXml : public foundation::XmlEventDelegate {
public:
    // The kept elements of the main-bundle resource "<fileName>.xml", in document order; any other mode keeps nothing.
    foundation::Array jiexiXML(const std::string& fileName, const std::string& two);

private:
    void didStartElement(foundation::XmlEventReader&, const std::string& elementName,
        const foundation::XmlAttributes& attributes) override;

    foundation::Array array;
    std::string filetystr;
};
