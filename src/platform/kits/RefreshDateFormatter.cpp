/*
 * Formats dates for the refresh views through ICU, always on a Gregorian calendar with the root
 * locale and the zone last given to setTimeZone. The clock and the zone live in file-level statics
 * that the static setters overwrite, so every later call of now, format and relativeText sees
 * them. relativeText counts whole years, months and days between the two instants, and falls back
 * to format with the full date-and-time pattern.
 */
#include "platform/kits/RefreshDateFormatter.h"

#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <chrono>
#include <memory>

namespace kits {

namespace {

// An empty function means now reads the system clock.
std::function<foundation::Date()> s_now;
std::string s_zoneId;

// The caller owns the returned zone; both callers hand it to a GregorianCalendar constructor,
// which adopts it.
icu::TimeZone* createZone()
{
    if (s_zoneId.empty())
        return icu::TimeZone::createDefault();
    return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(s_zoneId));
}

// foundation::Date counts seconds since 1970 and UDate counts milliseconds, so 1.5 becomes 1500.0.
UDate toUDate(foundation::Date date) { return date.timeIntervalSince1970 * 1000.0; }

}

foundation::Date RefreshDateFormatter::now()
{
    if (s_now)
        return s_now();
    auto since = std::chrono::system_clock::now().time_since_epoch();
    // Counted as a double so that fractions of a second are kept.
    return { std::chrono::duration<double>(since).count() };
}

void RefreshDateFormatter::setNowFunction(std::function<foundation::Date()> now)
{
    s_now = std::move(now);
}

void RefreshDateFormatter::setTimeZone(std::string zoneId)
{
    s_zoneId = std::move(zoneId);
}

std::string RefreshDateFormatter::format(foundation::Date time, const std::string& pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(icu::UnicodeString::fromUTF8(pattern), icu::Locale::getRoot(), status);
    // A pattern ICU rejects yields an empty string.
    if (U_FAILURE(status))
        return {};
    // adoptCalendar takes ownership and replaces the formatter's default calendar, so the chosen
    // zone applies to the output.
    formatter.adoptCalendar(new icu::GregorianCalendar(createZone(), icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString text;
    formatter.format(toUDate(time), text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

std::string RefreshDateFormatter::relativeText(foundation::Date time, foundation::Date now)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(createZone(), icu::Locale::getRoot(), status);
    // A time after now (a clock set back) is written out in full.
    if (U_SUCCESS(status) && time <= now) {
        // fieldDifference moves the calendar forward by what it counted, so the fields are taken largest first.
        calendar.setTime(toUDate(time), status);
        // Each count is the number of whole units that can be added without passing now, and the
        // calendar advances by it; 10:00 against 10:30 two days later gives 0, 0 and 2.
        int years = calendar.fieldDifference(toUDate(now), UCAL_YEAR, status);
        int months = calendar.fieldDifference(toUDate(now), UCAL_MONTH, status);
        int days = calendar.fieldDifference(toUDate(now), UCAL_DATE, status);
        // Indexed by the day count, which the next line keeps within 0 to 2.
        static const char* const words[] = { "今天", "昨天", "前天" };
        if (U_SUCCESS(status) && years == 0 && months == 0 && days >= 0 && days <= 2)
            return std::string(words[days]) + " " + format(time, "HH:mm");
    }
    return format(time, "yyyy-MM-dd HH:mm");
}

}
