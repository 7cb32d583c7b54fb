/*
 * Gives a test its own main-bundle folder in the temp directory, named after the process id and
 * the given name, for the lifetime of the object.
 */
#pragma once

#include "platform/foundation/Bundle.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace testing_app {

// A fresh main-bundle folder for one test; files are written into it and it is removed afterwards.
class TemporaryBundle {
public:
    explicit TemporaryBundle(const std::string& name)
        : m_path(std::filesystem::temp_directory_path() / ("bundle-" + std::to_string(::getpid()) + "-" + name))
    {
        // Any folder left under the same name is cleared first, so each test starts empty.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
        foundation::Bundle::setMainBundlePath(m_path);
    }
    ~TemporaryBundle()
    {
        // The main bundle path is reset before the folder is deleted.
        foundation::Bundle::setMainBundlePath({});
        std::filesystem::remove_all(m_path);
    }
    TemporaryBundle(const TemporaryBundle&) = delete;
    TemporaryBundle& operator=(const TemporaryBundle&) = delete;

    void write(const std::string& fileName, const std::string& contents) const
    {
        // Each write replaces the whole file, in binary mode.
        std::ofstream(m_path / fileName, std::ios::binary | std::ios::trunc) << contents;
    }
    void remove(const std::string& fileName) const { std::filesystem::remove(m_path / fileName); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}
