/*
 * Wraps ICU regular expressions over UTF-8 text. create maps the options to ICU flags and compiles
 * the pattern once into a const holder; copies of an expression share that one compiled pattern.
 * Each search goes through withMatcher, which opens a UTF-8 UText over the text and makes a fresh
 * matcher. currentMatch then reads each match's offsets back as byte positions.
 */
#include "platform/foundation/RegularExpression.h"

#include <unicode/regex.h>
#include <unicode/utext.h>

namespace foundation {

struct RegularExpression::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

struct UTextCloser {
    void operator()(UText* text) const { utext_close(text); }
};
using UTextHandle = std::unique_ptr<UText, UTextCloser>;

// A UTF-8 UText keeps the matcher's indices in bytes of the original text.
UTextHandle openUtf8(std::string_view text, UErrorCode& status)
{
    // No copy is made: the UText points into the caller's text, which must stay alive while it is
    // in use.
    return UTextHandle(utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
}

// Runs `body` with a matcher over `text`; a matcher is cheap and not shareable across threads, so each call makes one.
template<typename Body>
auto withMatcher(const icu::RegexPattern& pattern, std::string_view text, Body body) -> decltype(body(std::declval<icu::RegexMatcher&>()))
{
    using Result = decltype(body(std::declval<icu::RegexMatcher&>()));
    UErrorCode status = U_ZERO_ERROR;
    // Declared before matcher, so the matcher is destroyed first and never outlives the text it
    // reads. status carries any failure from opening the text, since ICU calls do nothing once it
    // is set.
    auto input = openUtf8(text, status);
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(status));
    // A failed setup gives the body's empty result: nullopt, an empty list or false for the
    // callers below.
    if (U_FAILURE(status) || !matcher)
        return Result {};
    matcher->reset(input.get());
    return body(*matcher);
}

std::optional<RegularExpression::Match> currentMatch(icu::RegexMatcher& matcher, std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    const int64_t start = matcher.start64(status);
    const int64_t end = matcher.end64(status);
    if (U_FAILURE(status))
        return std::nullopt;
    RegularExpression::Match match;
    match.location = static_cast<std::size_t>(start);
    match.length = static_cast<std::size_t>(end - start);
    // location and length are byte offsets, so substr cuts out exactly the matched bytes.
    match.text = std::string(text.substr(match.location, match.length));
    return match;
}

} // namespace

RegularExpression::RegularExpression(std::string pattern, std::shared_ptr<const Compiled> compiled)
    : m_pattern(std::move(pattern))
    , m_compiled(std::move(compiled))
{
}

std::optional<RegularExpression> RegularExpression::create(std::string_view pattern, Option options)
{
    uint32_t flags = 0;
    // Example: CaseInsensitive | AnchorsMatchLines is 3, which gives UREGEX_CASE_INSENSITIVE and
    // UREGEX_MULTILINE.
    const auto bits = static_cast<unsigned>(options);
    if (bits & static_cast<unsigned>(Option::CaseInsensitive))
        flags |= UREGEX_CASE_INSENSITIVE;
    if (bits & static_cast<unsigned>(Option::AnchorsMatchLines))
        flags |= UREGEX_MULTILINE;
    if (bits & static_cast<unsigned>(Option::DotMatchesLineSeparators))
        flags |= UREGEX_DOTALL;
    UErrorCode status = U_ZERO_ERROR;
    auto source = openUtf8(pattern, status);
    // ICU fills this with the place where parsing failed; only the status decides the outcome
    // here.
    UParseError parseError {};
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(source.get(), flags, parseError, status));
    if (U_FAILURE(status) || !compiled)
        return std::nullopt;
    auto holder = std::make_shared<Compiled>();
    holder->pattern = std::move(compiled);
    // The pattern text is kept so that pattern() can return it.
    return RegularExpression(std::string(pattern), std::move(holder));
}

std::optional<RegularExpression::Match> RegularExpression::firstMatch(std::string_view text) const
{
    return withMatcher(*m_compiled->pattern, text, [&](icu::RegexMatcher& matcher) -> std::optional<Match> {
        if (!matcher.find())
            return std::nullopt;
        return currentMatch(matcher, text);
    });
}

std::vector<RegularExpression::Match> RegularExpression::allMatches(std::string_view text) const
{
    return withMatcher(*m_compiled->pattern, text, [&](icu::RegexMatcher& matcher) {
        std::vector<Match> matches;
        // Each find continues after the previous match. A match whose offsets cannot be read is
        // skipped and does not end the list.
        while (matcher.find()) {
            if (auto match = currentMatch(matcher, text))
                matches.push_back(std::move(*match));
        }
        return matches;
    });
}

bool RegularExpression::matchesWholeText(std::string_view text) const
{
    return withMatcher(*m_compiled->pattern, text, [](icu::RegexMatcher& matcher) {
        UErrorCode status = U_ZERO_ERROR;
        // matches() requires the whole input to match, unlike find().
        const bool matched = matcher.matches(status);
        return U_SUCCESS(status) && matched;
    });
}

} // namespace foundation
