#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <string>

namespace kits {

// Writes the last-update times of the pull-to-refresh views in the local time zone, and supplies the wall clock
// they read (replaceable, so that tests and scripted runs show fixed times). Main thread.
class RefreshDateFormatter {
public:
    // The wall clock, or the replacement set below.
    static foundation::Date now();
    // nullptr restores the wall clock.
    static void setNowFunction(std::function<foundation::Date()> now);
    // An IANA zone such as "Asia/Shanghai"; empty means the process's local zone.
    static void setTimeZone(std::string zoneId);

    // `time` written with an ICU date pattern ("yyyy-MM-dd HH:mm"), Gregorian calendar.
    static std::string format(foundation::Date time, const std::string& pattern);
    // "今天", "昨天" or "前天" and "HH:mm" when `time` lies 0, 1 or 2 whole calendar days (and no whole month or
    // year) before `now`, otherwise (also for a time after `now`) "yyyy-MM-dd HH:mm".
    static std::string relativeText(foundation::Date time, foundation::Date now);
};

}
