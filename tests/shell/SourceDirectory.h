/*
 * Gives tests the root of the source tree, as fixed at build time by PORTAL_SOURCE_DIR.
 */
#pragma once

#include <filesystem>

namespace testing_shell {

inline std::filesystem::path sourceDirectory()
{
    return PORTAL_SOURCE_DIR;
}

}
