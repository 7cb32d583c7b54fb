/*
 * Writes an AddressBookPerson as a vCard 3.0 text and reads one back. encode escapes each value,
 * builds the N, FN, TEL and EMAIL lines and folds each at 75 octets with CRLF ends. decode first
 * unfolds the lines, then splits each at its first colon into a name with parameters and a value,
 * and returns the first complete card. TYPE values map to ContactLabel both ways; phones keep
 * their label over a round trip, while an email labelled Mobile comes back as Other.
 */
#include "platform/kits/VCard.h"

#include "platform/foundation/TextUtil.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace kits {

namespace {

constexpr std::size_t foldWidth = 75;

// A CRLF pair becomes a single "\n" escape: the '\r' is dropped and the following '\n' writes it,
// while a lone '\r' gives "\n" too; "a\r\nb" becomes "a\nb" escaped.
std::string escape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case ',': out += "\\,"; break;
        case ';': out += "\\;"; break;
        case '\n': out += "\\n"; break;
        case '\r':
            if (i + 1 >= text.size() || text[i + 1] != '\n')
                out += "\\n";
            break;
        default: out += c;
        }
    }
    return out;
}

std::string unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char next = text[++i];
        // Any other escaped character stands for itself, so "\," gives ",".
        out += (next == 'n' || next == 'N') ? '\n' : next;
    }
    return out;
}

// Splits at the separators that are not escaped.
std::vector<std::string> components(std::string_view text, char separator)
{
    // Starts with one empty part, so empty text still gives one component and parts[0] always
    // exists.
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escaped pair is copied with its backslash for unescape to read later, so "a\;b;c"
        // splits into "a\;b" and "c".
        if (text[i] == '\\' && i + 1 < text.size()) {
            parts.back() += text[i];
            parts.back() += text[++i];
        } else if (text[i] == separator) {
            parts.emplace_back();
        } else {
            parts.back() += text[i];
        }
    }
    return parts;
}

// Content lines longer than 75 octets continue on lines that start with a space; a UTF-8 sequence is never cut.
void appendFolded(std::string& out, const std::string& line)
{
    std::size_t start = 0;
    std::size_t width = foldWidth;
    // The first line holds 75 octets; continuations hold 74 plus their leading space, which is
    // also 75.
    while (line.size() - start > width) {
        std::size_t end = start + width;
        // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut lands before a lead byte;
        // end stays below the line's size here.
        while (end > start && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
            --end;
        out.append(line, start, end - start).append("\r\n ");
        start = end;
        width = foldWidth - 1;
    }
    out.append(line, start).append("\r\n");
}

std::string upper(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

const char* phoneType(ContactLabel label)
{
    switch (label) {
    case ContactLabel::Mobile: return "CELL";
    case ContactLabel::Work: return "WORK";
    case ContactLabel::Home: return "HOME";
    case ContactLabel::Other: break;
    }
    // Other falls through to the generic voice type.
    return "VOICE";
}

const char* emailType(ContactLabel label)
{
    switch (label) {
    case ContactLabel::Work: return "INTERNET,WORK";
    case ContactLabel::Home: return "INTERNET,HOME";
    case ContactLabel::Mobile:
    case ContactLabel::Other: break;
    }
    return "INTERNET";
}

ContactLabel labelFor(const std::vector<std::string>& types, bool phone)
{
    // typesOf has already upper-cased the types, so plain comparison is enough.
    auto has = [&](const char* type) { return std::find(types.begin(), types.end(), type) != types.end(); };
    // CELL only counts for phones; when both WORK and HOME appear, WORK wins.
    if (phone && has("CELL"))
        return ContactLabel::Mobile;
    if (has("WORK"))
        return ContactLabel::Work;
    if (has("HOME"))
        return ContactLabel::Home;
    return ContactLabel::Other;
}

// The TYPE values of the parameters, upper case: "TYPE=INTERNET,WORK", "TYPE=WORK;TYPE=CELL" or bare "CELL".
std::vector<std::string> typesOf(const std::vector<std::string>& parameters)
{
    std::vector<std::string> types;
    for (const auto& parameter : parameters) {
        std::string text = upper(parameter);
        // A parameter with any other name, such as "CHARSET=UTF-8", is skipped, while a bare value
        // counts as a type.
        if (text.starts_with("TYPE="))
            text = text.substr(5);
        else if (text.find('=') != std::string::npos)
            continue;
        for (auto& type : foundation::split(text, ","))
            types.push_back(foundation::replaceAll(type, "\"", ""));
    }
    return types;
}

}

std::string VCard::encode(const AddressBookPerson& person)
{
    std::string out;
    appendFolded(out, "BEGIN:VCARD");
    appendFolded(out, "VERSION:3.0");
    // The five N fields are family, given, additional, prefixes and suffixes; the last three stay
    // empty.
    appendFolded(out, "N:" + escape(person.lastName) + ";" + escape(person.firstName) + ";;;");
    // FN puts the first name before the last, or uses whichever one is present.
    std::string fullName = person.lastName.empty() ? person.firstName
        : person.firstName.empty()                 ? person.lastName
                                                   : person.firstName + " " + person.lastName;
    appendFolded(out, "FN:" + escape(fullName));
    for (const auto& phone : person.phones)
        appendFolded(out, std::string("TEL;TYPE=") + phoneType(phone.label) + ":" + escape(phone.value));
    for (const auto& email : person.emails)
        appendFolded(out, std::string("EMAIL;TYPE=") + emailType(email.label) + ":" + escape(email.value));
    appendFolded(out, "END:VCARD");
    return out;
}

std::optional<AddressBookPerson> VCard::decode(std::string_view text)
{
    std::vector<std::string> lines;
    // Splitting on LF and dropping a trailing CR accepts both CRLF and bare LF line ends.
    for (auto& raw : foundation::split(text, "\n")) {
        std::string line = raw.ends_with('\r') ? raw.substr(0, raw.size() - 1) : raw;
        // A line starting with a space or tab continues the previous one without that first
        // character, undoing appendFolded.
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty())
            lines.back() += line.substr(1);
        else
            lines.push_back(std::move(line));
    }

    std::optional<AddressBookPerson> person;
    std::string fullName;
    bool named = false;
    for (const auto& line : lines) {
        auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        auto parameters = foundation::split(line.substr(0, colon), ";");
        std::string name = upper(parameters.front());
        // A group prefix such as "item1.TEL" is dropped, leaving "TEL".
        if (auto dot = name.rfind('.'); dot != std::string::npos)
            name = name.substr(dot + 1);
        parameters.erase(parameters.begin());
        std::string_view value = std::string_view(line).substr(colon + 1);

        // A later BEGIN starts the person over, dropping fields read so far; lines before the
        // first BEGIN are ignored.
        if (name == "BEGIN" && upper(value) == "VCARD") {
            person = AddressBookPerson {};
        } else if (!person) {
            continue;
        } else if (name == "END" && upper(value) == "VCARD") {
            // Without an N line, the FN text becomes the first name.
            if (!named)
                person->firstName = fullName;
            return person;
        } else if (name == "N") {
            auto parts = components(value, ';');
            person->lastName = unescape(parts[0]);
            person->firstName = parts.size() > 1 ? unescape(parts[1]) : std::string();
            named = true;
        } else if (name == "FN") {
            fullName = unescape(value);
        } else if (name == "TEL") {
            person->phones.push_back({ labelFor(typesOf(parameters), true), unescape(value) });
        } else if (name == "EMAIL") {
            person->emails.push_back({ labelFor(typesOf(parameters), false), unescape(value) });
        }
    }
    // Text with no BEGIN, or no END after it, yields no person.
    return std::nullopt;
}

}
