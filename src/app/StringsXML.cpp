#include "app/StringsXML.h"

#include "platform/foundation/Bundle.h"

foundation::Value StringsXML::jiexiStringsXML(const std::string& fileName)
{
    xmlDic = foundation::Dictionary {};
    StrKey.reset();
    if (auto path = foundation::Bundle::mainBundle().pathForResource(fileName, "xml")) {
        foundation::XmlEventReader reader(*this);
        reader.parseFile(*path);
    }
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
