/*
 * Tests MappedFile: a file's bytes must read the same before and after dropPages, a move hands the
 * mapping over, and open refuses missing, empty or directory paths. The fixture writes files into
 * a per-process temporary directory that TearDown removes.
 */
#include "platform/foundation/MappedFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using foundation::MappedFile;
namespace fs = std::filesystem;

namespace {

class MappedFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("mapped-file-test-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(m_root / name, std::ios::binary) << bytes;
        return m_root / name;
    }

    fs::path m_root;
};

TEST_F(MappedFileTest, BytesStayReadableAfterThePagesAreDropped)
{
    std::string bytes;
    // Numbers are appended until the text reaches 256 KiB, so the mapping spans many pages;
    // bytes() must still match after they are dropped.
    for (int i = 0; bytes.size() < 256 * 1024; ++i)
        bytes += std::to_string(i) + ",";
    auto file = MappedFile::open(write("big", bytes));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->bytes(), bytes);
    file->dropPages();
    EXPECT_EQ(file->bytes(), bytes);

    // A move hands the mapping over; the moved-from file holds nothing.
    MappedFile moved = std::move(*file);
    EXPECT_EQ(moved.bytes(), bytes);
    EXPECT_TRUE(file->bytes().empty());
}

TEST_F(MappedFileTest, OnlyNonEmptyRegularFilesOpen)
{
    EXPECT_FALSE(MappedFile::open(m_root / "missing"));
    EXPECT_FALSE(MappedFile::open(write("empty", "")));
    // A directory path is refused just like a missing or empty file.
    EXPECT_FALSE(MappedFile::open(m_root));
}

}
