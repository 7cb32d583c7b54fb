#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// Copies a bundle folder, naming another server in its XML files: every occurrence of `fromHost` in a ".xml"
// file becomes `toHost`; pictures and other files are copied unchanged.
class BundleWriter {
public:
    // Nullopt on success, else what failed.
    static std::optional<std::string> write(const std::filesystem::path& source, const std::filesystem::path& destination,
        std::string_view fromHost, std::string_view toHost);
};

// Where the shell finds the committed bundle (resources/) and demo content (demo/): the folder named by the
// environment variable PORTAL_SOURCE_DIR, else the first folder above the running program that holds both.
class SourceTree {
public:
    static std::optional<std::filesystem::path> find();
};

}
