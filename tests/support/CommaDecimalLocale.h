#pragma once

#include <optional>
#include <string>

namespace support {

// A locale that writes numbers with a decimal comma, set as the process's locale while this lives ("C" again
// afterwards).
class CommaDecimalLocale {
public:
    CommaDecimalLocale();
    ~CommaDecimalLocale();
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    // False when the machine cannot have such a locale.
    bool isSet() const { return m_set; }

    // "de_DE.UTF-8", made with localedef into a temporary folder that LOCPATH then names (for this process and the
    // ones it starts) when the machine has none installed; nothing when it cannot be had.
    static std::optional<std::string> find();

private:
    bool m_set = false;
};

}
