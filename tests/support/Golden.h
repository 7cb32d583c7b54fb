#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace support {

// Whole-screen expectations kept as files: `compare` checks a text (a `screen` outline) against
// tests/golden/NAME.txt. With PORTAL_REWRITE_GOLDEN=1 in the environment it writes the text into the file
// instead and passes, so a deliberate change of a screen is one run and a reviewed diff.
class Golden {
public:
    enum class Mode { Compare, Rewrite };

    static testing::AssertionResult compare(std::string_view actual, const std::string& name);
    static testing::AssertionResult compareWithFile(std::string_view actual, const std::filesystem::path& file, Mode mode);

    static std::filesystem::path folder();
    static Mode modeFromEnvironment();
};

}
