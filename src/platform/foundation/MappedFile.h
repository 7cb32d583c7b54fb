#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace foundation {

// A regular file mapped read-only, for reading a large stored file without copying it. The pages read are
// the system's file cache; dropPages() gives them back to it, and they are read in again when next touched.
// A file is only ever replaced whole by its writers, so its mapped bytes cannot change under a reader.
class MappedFile {
public:
    // Nothing when the file cannot be opened, is no regular file or is empty.
    static std::optional<MappedFile> open(const std::filesystem::path& path);

    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    std::string_view bytes() const { return { m_address, m_size }; }
    // Lets the pages read so far go from this process's memory; the bytes stay readable.
    void dropPages() const;

private:
    MappedFile(const char* address, std::size_t size) : m_address(address), m_size(size) { }

    const char* m_address = nullptr;
    std::size_t m_size = 0;
};

}
