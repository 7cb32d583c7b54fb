/*
 * Finds or builds a locale whose decimal separator is a comma, and sets it as the process locale
 * for an object's lifetime. find first checks whether de_DE.UTF-8 already gives a comma. If not,
 * it compiles the locale with localedef into a per-user temporary folder, points LOCPATH there and
 * checks again.
 */
#include "support/CommaDecimalLocale.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <langinfo.h>
#include <locale.h>
#include <string_view>
#include <unistd.h>

namespace support {

namespace {

constexpr const char* name = "de_DE.UTF-8";

bool writesDecimalComma()
{
    // Only the numeric category is loaded, into a separate locale object, so the check leaves the
    // process locale untouched.
    locale_t locale = ::newlocale(LC_NUMERIC_MASK, name, nullptr);
    if (!locale)
        return false;
    const bool comma = std::string_view(::nl_langinfo_l(RADIXCHAR, locale)) == ",";
    ::freelocale(locale);
    return comma;
}

}

std::optional<std::string> CommaDecimalLocale::find()
{
    if (writesDecimalComma())
        return name;
    // The folder is named by user id, so one user's build is reused across runs and other users
    // get their own.
    const auto folder = std::filesystem::temp_directory_path() / ("portal-locales-" + std::to_string(::getuid()));
    std::error_code error;
    // An earlier build is reused without running localedef again; an error from exists lands in
    // `error` and counts as not found.
    if (!std::filesystem::exists(folder / name, error)) {
        std::filesystem::create_directories(folder, error);
        const std::string command = "localedef -i de_DE -f UTF-8 " + (folder / name).string() + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return std::nullopt;
    }
    ::setenv("LOCPATH", folder.c_str(), 1);
    if (!writesDecimalComma())
        return std::nullopt;
    return name;
}

CommaDecimalLocale::CommaDecimalLocale()
{
    const auto name = find();
    // m_set is true only when setlocale accepted the name, so the destructor returns to "C" only
    // after a real change.
    m_set = name && std::setlocale(LC_ALL, name->c_str());
}

CommaDecimalLocale::~CommaDecimalLocale()
{
    if (m_set)
        std::setlocale(LC_ALL, "C");
}

}
