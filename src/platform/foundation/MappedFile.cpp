/*
 * Maps a whole regular file read-only into memory and unmaps it when the owning object goes away.
 * Instances that hold a mapping are made only by open(). A move hands the mapping over and leaves
 * the source empty, so each mapping is unmapped by exactly one object.
 */
#include "platform/foundation/MappedFile.h"

#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

std::optional<MappedFile> MappedFile::open(const std::filesystem::path& path)
{
    // Close-on-exec keeps the descriptor out of any child process started before it is closed
    // below.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    struct stat status {};
    void* address = MAP_FAILED;
    // mmap refuses a zero length, so an empty file, or anything that is not a regular file, leaves
    // address at MAP_FAILED and open returns nothing.
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        address = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
    // The mapping keeps the file's pages reachable on its own.
    ::close(descriptor);
    if (address == MAP_FAILED)
        return std::nullopt;
    return MappedFile(static_cast<const char*>(address), static_cast<std::size_t>(status.st_size));
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_address(std::exchange(other.m_address, nullptr))
    , m_size(std::exchange(other.m_size, 0))
{
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    if (this != &other) {
        // Unmaps this object's current mapping before taking over the other's; the moved-from
        // object is left empty, so its destructor does nothing.
        this->~MappedFile();
        m_address = std::exchange(other.m_address, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

MappedFile::~MappedFile()
{
    if (m_address)
        ::munmap(const_cast<char*>(m_address), m_size);
}

void MappedFile::dropPages() const
{
    // The mapping is private and never written, so dropping only unmaps cached file pages: nothing is lost.
    if (m_address)
        ::madvise(const_cast<char*>(m_address), m_size, MADV_DONTNEED);
}

}
