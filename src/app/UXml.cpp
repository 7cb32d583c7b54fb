/*
 * Collects, in document order, the attribute dictionaries of the elements that the current mode
 * keeps. jiexiXML clears the list, records the mode and runs the parse, and the parse's
 * element-start callbacks append to the list.
 */
#include "app/UXml.h"

#include "app/BundleXmlFile.h"

namespace {

bool hasText(const foundation::XmlAttributes& attributes, std::string_view name)
{
    auto value = attributes.value(name);
    return value && !value->empty();
}

}

foundation::Array UXml::jiexiXML(const std::string& fileName, const std::string& two)
{
    array.clear();
    filetystr = two;
    app::parseBundleXml(fileName, *this);
    return array;
}

void UXml::didStartElement(foundation::XmlEventReader&, const std::string&, const foundation::XmlAttributes& attributes)
{
    bool keep = false;
    // An attribute that is present but empty counts as missing, so "daohang" needs all three
    // filled and "share" needs one of two.
    if (filetystr == "daohang")
        keep = hasText(attributes, "name") && hasText(attributes, "type") && hasText(attributes, "bid");
    else if (filetystr == "share")
        keep = hasText(attributes, "AppKey") || hasText(attributes, "AppId");
    if (keep)
        array.push_back(attributes.toDictionary());
}
