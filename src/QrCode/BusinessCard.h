#pragma once

#include <string>
#include <string_view>

// The business card a scanned code holds: ";"-separated fields, each value behind a label of fixed length that is
// dropped unread. Field 0 is the name, 3 the mobile number, 4 the e-mail address and 7 the QQ number; the others are
// not used. A missing field, or one no longer than its label, gives an empty value. Any thread.
struct BusinessCard {
    static constexpr std::size_t nameLabel = 9;
    static constexpr std::size_t mobileLabel = 4;
    static constexpr std::size_t emailLabel = 6;
    static constexpr std::size_t qqLabel = 8;

    std::string name;
    std::string mobile;
    std::string email;
    std::string qq;

    static BusinessCard fromScannedText(std::string_view text);

    bool operator==(const BusinessCard&) const = default;
};
