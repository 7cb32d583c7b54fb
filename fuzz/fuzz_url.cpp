// Addresses from pages and replies. The input's first line is a base address, the rest a reference read against
// it: whatever parses keeps its parts when its own text is parsed again, and the escapings undo and repeat cleanly.
#include "FuzzSupport.h"

#include "platform/foundation/Url.h"

#include <cctype>

using foundation::Url;

namespace {

void checkReparses(const Url& url)
{
    auto again = Url::create(url.absoluteString());
    FUZZ_CHECK(again);
    FUZZ_CHECK(again->absoluteString() == url.absoluteString());
    FUZZ_CHECK(again->scheme() == url.scheme());
    FUZZ_CHECK(again->user() == url.user());
    FUZZ_CHECK(again->host() == url.host());
    FUZZ_CHECK(again->port() == url.port());
    FUZZ_CHECK(again->percentEncodedPath() == url.percentEncodedPath());
    FUZZ_CHECK(again->query() == url.query());
    FUZZ_CHECK(again->fragment() == url.fragment());
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto text = bytesOf(data, size);
    auto lineEnd = text.find('\n');
    auto baseText = text.substr(0, lineEnd);
    auto relative = lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd + 1);

    auto base = Url::create(baseText);
    if (base) {
        checkReparses(*base);
        if (auto resolved = Url::resolve(*base, relative)) {
            checkReparses(*resolved);
            FUZZ_CHECK(relative.empty() || Url::create(relative));
        }
    }
    if (auto url = Url::create(text))
        checkReparses(*url);

    auto form = foundation::percentEscapeFormValue(text);
    for (char c : form)
        FUZZ_CHECK(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == '~' || c == '%');
    FUZZ_CHECK(foundation::percentUnescape(form) == text);

    auto escaped = foundation::percentEscapeUrl(text);
    for (char c : escaped)
        FUZZ_CHECK(static_cast<unsigned char>(c) > ' ' && static_cast<unsigned char>(c) < 0x7f);
    FUZZ_CHECK(foundation::percentEscapeUrl(escaped) == escaped);

    // Unescaping never grows a text, and keeps it whole when there is no well-formed escape in it.
    auto unescaped = foundation::percentUnescape(text);
    FUZZ_CHECK(unescaped.size() <= text.size());
    bool anyEscape = false;
    for (std::size_t i = 0; i + 2 < text.size() && !anyEscape; ++i)
        anyEscape = text[i] == '%' && isHex(text[i + 1]) && isHex(text[i + 2]);
    if (!anyEscape)
        FUZZ_CHECK(unescaped == text);
    return 0;
}
