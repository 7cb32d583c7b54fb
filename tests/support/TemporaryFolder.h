#pragma once

#include "platform/foundation/Bundle.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace support {

// A fresh folder under the system's temporary folder for one test, removed with everything in it afterwards.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& name)
        : m_path(std::filesystem::temp_directory_path() / ("portal-" + std::to_string(::getpid()) + "-" + name))
    {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TemporaryFolder() { std::filesystem::remove_all(m_path); }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    void write(const std::string& fileName, const std::string& contents) const
    {
        std::ofstream(m_path / fileName, std::ios::binary | std::ios::trunc) << contents;
    }
    void remove(const std::string& fileName) const { std::filesystem::remove(m_path / fileName); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A temporary folder that is the main bundle while it lives.
class TemporaryBundle : public TemporaryFolder {
public:
    explicit TemporaryBundle(const std::string& name)
        : TemporaryFolder("bundle-" + name)
    {
        foundation::Bundle::setMainBundlePath(path());
    }
    ~TemporaryBundle() { foundation::Bundle::setMainBundlePath({}); }
};

}
