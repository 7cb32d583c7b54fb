/*
 * Provides a scratch folder under the system temporary folder, tied to one object's lifetime, plus
 * a helper that returns the source tree root.
 */
#pragma once

#include <filesystem>
#include <string>
#include <unistd.h>

namespace testing_shell {

// A fresh folder under the system's temporary folder, removed with everything in it afterwards.
class TemporaryFolder {
public:
    // The process id in the name keeps test processes running at the same time apart; anything
    // left under the same name is removed first, so each folder starts empty.
    explicit TemporaryFolder(const std::string& name)
        : m_path(std::filesystem::temp_directory_path() / ("portal-shell-" + std::to_string(::getpid()) + "-" + name))
    {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TemporaryFolder() { std::filesystem::remove_all(m_path); }
    // Copying is deleted, so exactly one object removes the folder.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline std::filesystem::path sourceDirectory()
{
    return PORTAL_SOURCE_DIR;
}

}
