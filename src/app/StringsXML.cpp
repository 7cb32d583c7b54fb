/*
 * Collects the settings file into one dictionary. Each element start sets the current key from its
 * name attribute, or clears it when the attribute is missing. Each text run, stripped of newlines
 * and spaces, is stored under that key.
 */
#include "app/StringsXML.h"

#include "app/BundleXmlFile.h"

foundation::Value StringsXML::jiexiStringsXML(const std::string& fileName)
{
    xmlDic = foundation::Dictionary {};
    StrKey.reset();
    app::parseBundleXml(fileName, *this);
    return xmlDic;
}

void StringsXML::didStartElement(foundation::XmlEventReader&, const std::string&, const foundation::XmlAttributes& attributes)
{
    if (auto name = attributes.value("name"))
        StrKey = std::string(*name);
    else
        StrKey.reset();
}

void StringsXML::foundCharacters(foundation::XmlEventReader&, std::string_view text)
{
    std::string rest;
    rest.reserve(text.size());
    for (char c : text) {
        if (c != '\n' && c != ' ')
            rest.push_back(c);
    }
    if (!rest.empty() && StrKey)
        xmlDic.set(*StrKey, std::move(rest));
}
