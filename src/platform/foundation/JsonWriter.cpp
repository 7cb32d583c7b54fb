/*
 * Turns a Value into JSON text. toJson runs a Writer whose recursive write switches on the value's
 * type: numbers and literals go straight into the output, and text, Base64 data and ISO dates go
 * through appendJsonString. appendJsonString escapes quotes, backslashes and control bytes, and
 * replaces each malformed UTF-8 byte with U+FFFD. separator and close add the commas, spaces,
 * newlines and indentation that each style asks for, so the type switch itself never deals with
 * layout.
 */
#include "platform/foundation/JsonWriter.h"

#include "platform/foundation/Digest.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace foundation {

namespace {

// Length of the valid UTF-8 sequence at `i`, or 0 when the bytes there are malformed.
std::size_t validSequenceLength(std::string_view text, std::size_t i)
{
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length;
    char32_t minimum;
    // Lead bytes 0xC0 and 0xC1 are left out because they could only start an overlong two-byte
    // form, and bytes above 0xF4 would go beyond U+10FFFF. A stray continuation byte (0x80 to
    // 0xBF) also falls through to 0.
    if (byte >= 0xC2 && byte <= 0xDF)
        length = 2, minimum = 0x80;
    else if (byte >= 0xE0 && byte <= 0xEF)
        length = 3, minimum = 0x800;
    else if (byte >= 0xF0 && byte <= 0xF4)
        length = 4, minimum = 0x10000;
    else
        return 0;
    if (i + length > text.size())
        return 0;
    // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. For E2 82 AC the code is 0x2, then 0x82, then 0x20AC, which is at least 0x800, so the
    // length is 3.
    char32_t code = byte & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // This rejects overlong forms (E0 80 80 decodes to 0, below 0x800), code points past U+10FFFF
    // and UTF-16 surrogates written directly (ED A0 80 is 0xD800).
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

std::string isoDate(Date date)
{
    // floor rather than truncation keeps the fraction positive before 1970: -0.25 becomes second
    // -1 plus 0.750.
    const double seconds = std::floor(date.timeIntervalSince1970);
    const auto whole = static_cast<std::time_t>(seconds);
    std::tm parts {};
    gmtime_r(&whole, &parts);
    char buffer[64];
    std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &parts);
    const int milliseconds = static_cast<int>(std::lround((date.timeIntervalSince1970 - seconds) * 1000));
    // Whole seconds print without a fraction, and 1.5 prints as 1970-01-01T00:00:01.500Z.
    if (milliseconds > 0 && milliseconds < 1000)
        length += static_cast<std::size_t>(std::snprintf(buffer + length, sizeof buffer - length, ".%03d", milliseconds));
    return std::string(buffer, length) + "Z";
}

// Holds only a reference to the output string. `level` is the nesting depth, and it matters only
// for Pretty indentation.
class Writer {
public:
    Writer(std::string& out, JsonStyle style) : m_out(out), m_style(style) { }

    void write(const Value& value, int level)
    {
        switch (value.type()) {
        case ValueType::Absent:
        case ValueType::Null:
            m_out += "null";
            return;
        case ValueType::Bool:
            m_out += *value.asBool() ? "true" : "false";
            return;
        case ValueType::Integer: {
            char buffer[32];
            // A 64-bit integer needs at most 20 characters, so 32 bytes always suffice.
            auto result = std::to_chars(buffer, buffer + sizeof buffer, *value.asInteger());
            m_out.append(buffer, result.ptr);
            return;
        }
        case ValueType::Real: {
            const double real = *value.asReal();
            // JSON has no spelling for NaN or infinity.
            if (!std::isfinite(real)) {
                m_out += "null";
                return;
            }
            char buffer[64];
            // to_chars with no format gives the shortest text that reads back as the same double,
            // e.g. 0.1 as "0.1".
            auto result = std::to_chars(buffer, buffer + sizeof buffer, real);
            m_out.append(buffer, result.ptr);
            return;
        }
        case ValueType::Text:
            appendJsonString(m_out, *value.textView());
            return;
        case ValueType::Data:
            appendJsonString(m_out, base64Encode(*value.data()));
            return;
        case ValueType::Date:
            appendJsonString(m_out, isoDate(*value.asDate()));
            return;
        case ValueType::Array: {
            const Array& items = *value.array();
            m_out.push_back('[');
            for (std::size_t i = 0; i < items.size(); ++i) {
                separator(i, level + 1);
                write(items[i], level + 1);
            }
            close(items.empty(), level);
            m_out.push_back(']');
            return;
        }
        case ValueType::Dictionary: {
            const Dictionary& entries = *value.dictionary();
            m_out.push_back('{');
            std::size_t i = 0;
            // Members come out in the dictionary's own iteration order.
            for (const auto& [key, item] : entries) {
                separator(i++, level + 1);
                appendJsonString(m_out, key);
                m_out += m_style == JsonStyle::Compact ? ":" : ": ";
                write(item, level + 1);
            }
            close(entries.empty(), level);
            m_out.push_back('}');
            return;
        }
        }
    }

private:
    // A comma goes before every item but the first. Pretty puts each item on its own line at the
    // child's level, and Spaced turns [1,2] into [1, 2].
    void separator(std::size_t index, int level)
    {
        if (index > 0)
            m_out.push_back(',');
        if (m_style == JsonStyle::Pretty)
            newline(level);
        else if (index > 0 && m_style == JsonStyle::Spaced)
            m_out.push_back(' ');
    }

    // Under Pretty the closing bracket drops to its own line at the parent's level, but an empty
    // container stays as [] or {}.
    void close(bool empty, int level)
    {
        if (m_style == JsonStyle::Pretty && !empty)
            newline(level);
    }

    void newline(int level)
    {
        m_out.push_back('\n');
        m_out.append(static_cast<std::size_t>(level) * 2, ' ');
    }

    std::string& m_out;
    JsonStyle m_style;
};

} // namespace

std::string toJson(const Value& value, JsonStyle style)
{
    std::string out;
    Writer(out, style).write(value, 0);
    return out;
}

void appendJsonString(std::string& out, std::string_view text)
{
    out.push_back('"');
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // A malformed byte is replaced and skipped alone, so the bytes after it are read again as
        // a fresh start: C3 28 gives U+FFFD followed by "(".
        if (byte >= 0x80) {
            const std::size_t length = validSequenceLength(text, i);
            if (length == 0) {
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(text, i, length);
                i += length;
            }
            continue;
        }
        switch (byte) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (byte < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", byte);
                out += buffer;
            } else {
                out.push_back(static_cast<char>(byte));
            }
        }
        ++i;
    }
    out.push_back('"');
}

} // namespace foundation
