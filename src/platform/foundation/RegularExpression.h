#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// An ICU regular expression over UTF-8 texts. By default "." stops at line ends, "^" and "$" anchor the whole
// text, and "\d" matches every script's decimal digits. Immutable: one expression may be used from any thread.
class RegularExpression {
public:
    enum class Option : unsigned {
        None = 0,
        CaseInsensitive = 1,
        AnchorsMatchLines = 2,
        DotMatchesLineSeparators = 4,
    };

    // A match; location and length count bytes of the UTF-8 text searched.
    struct Match {
        std::size_t location = 0;
        std::size_t length = 0;
        std::string text;
        friend bool operator==(const Match&, const Match&) = default;
    };

    // Nullopt when the pattern does not compile.
    static std::optional<RegularExpression> create(std::string_view pattern, Option options = Option::None);

    std::optional<Match> firstMatch(std::string_view text) const;
    std::vector<Match> allMatches(std::string_view text) const;
    // True when the whole text matches, as a MATCHES predicate answers.
    bool matchesWholeText(std::string_view text) const;

    const std::string& pattern() const { return m_pattern; }

private:
    struct Compiled;
    RegularExpression(std::string pattern, std::shared_ptr<const Compiled> compiled);

    std::string m_pattern;
    std::shared_ptr<const Compiled> m_compiled;
};

constexpr RegularExpression::Option operator|(RegularExpression::Option a, RegularExpression::Option b)
{
    return static_cast<RegularExpression::Option>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

} // namespace foundation
