#pragma once

#include "platform/foundation/Value.h"
#include "platform/foundation/XmlEventReader.h"

#include <optional>
#include <string>

// Reads the settings file: one element per setting, its "name" attribute the key, its text the value.
class StringsXML : public foundation::XmlEventDelegate {
public:
    // The settings of the main-bundle resource "<fileName>.xml" (text to text); empty when the file is missing.
    foundation::Value jiexiStringsXML(const std::string& fileName);

private:
    void didStartElement(foundation::XmlEventReader&, const std::string& elementName,
        const foundation::XmlAttributes& attributes) override;
    void foundCharacters(foundation::XmlEventReader&, std::string_view text) override;

    foundation::Value xmlDic;
    // Outlives its element on purpose: text after an element's end still belongs to the last named element.
    std::optional<std::string> StrKey;
};
