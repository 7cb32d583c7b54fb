/*
 * Tests Sandbox, which holds one home folder with Documents, Library/Caches and
 * Library/Preferences beneath it, and reads and atomically writes whole files there. SetUp gives
 * each test its own root, named by process id and test name, clears what a previous run left, and
 * sets the home inside it. TearDown removes the root again. The cases check folder creation and
 * that a failed setHome keeps the old home. They also check that atomic writes replace content,
 * leave no stray files and set the asked permission bits, that reads size their buffers to the
 * file, and that failures give nothing and leave no folders behind.
 */
#include "platform/foundation/Sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace foundation;
namespace fs = std::filesystem;

namespace {

class SandboxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("sandbox-test-" + std::to_string(::getpid()) + "-"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        ASSERT_TRUE(Sandbox::setHome(m_root / "home"));
    }
    void TearDown() override { fs::remove_all(m_root); }

    static std::vector<std::string> entries(const fs::path& directory)
    {
        std::vector<std::string> names;
        for (auto& entry : fs::directory_iterator(directory))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives no defined order, so names are sorted before they are compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_root;
};

TEST_F(SandboxTest, SetHomeCreatesTheStandardFolders)
{
    EXPECT_TRUE(Sandbox::hasHome());
    EXPECT_EQ(Sandbox::home(), m_root / "home");
    EXPECT_EQ(Sandbox::documents(), m_root / "home/Documents");
    EXPECT_EQ(Sandbox::caches(), m_root / "home/Library/Caches");
    EXPECT_EQ(Sandbox::preferences(), m_root / "home/Library/Preferences");
    for (auto& folder : { Sandbox::documents(), Sandbox::caches(), Sandbox::preferences() })
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
}

TEST_F(SandboxTest, SetHomeThatCannotBeMadeKeepsThePreviousHome)
{
    // A plain file where a folder must go makes creating the new home fail.
    std::ofstream(m_root / "plain-file") << "x";
    EXPECT_FALSE(Sandbox::setHome(m_root / "plain-file" / "home"));
    EXPECT_EQ(Sandbox::home(), m_root / "home");
}

TEST_F(SandboxTest, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporaryFiles)
{
    auto path = Sandbox::documents() / "archive.bin";
    Data binary { 0, 1, 2, 0xff, 0, 'x' };
    ASSERT_TRUE(Sandbox::writeFileAtomically(path, "a much longer first version"));
    ASSERT_TRUE(Sandbox::writeFileAtomically(path, binary));
    EXPECT_EQ(Sandbox::readFile(path), binary);
    // Two writes leave only the target itself, with no temporary file beside it.
    EXPECT_EQ(entries(Sandbox::documents()), std::vector<std::string> { "archive.bin" });

    // An empty write gives an empty file, which reads back as empty text rather than as nothing.
    ASSERT_TRUE(Sandbox::writeFileAtomically(path, ""));
    EXPECT_EQ(Sandbox::readTextFile(path), std::string());
}

TEST_F(SandboxTest, AtomicWriteSetsThePermissionsAsked)
{
    struct Case {
        FilePermissions permissions;
        mode_t mode;
    };
    // The same path is written twice, so the second case must change the mode of a file that
    // already exists. Masking with 0777 drops the file-type bits from st_mode.
    for (auto c : { Case { FilePermissions::Standard, 0644 }, Case { FilePermissions::OwnerOnly, 0600 } }) {
        auto path = Sandbox::home() / "file";
        ASSERT_TRUE(Sandbox::writeFileAtomically(path, "secret", c.permissions));
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.mode);
    }
}

TEST_F(SandboxTest, AFileReadWholeIsHeldInABufferOfItsOwnSize)
{
    // Larger than one read, so that a buffer grown read by read would end up near twice the file's size.
    std::string text((1 << 20) + 1000, '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 26);
    auto path = Sandbox::documents() / "large.bin";
    ASSERT_TRUE(Sandbox::writeFileAtomically(path, text));

    auto asText = Sandbox::readTextFile(path);
    ASSERT_TRUE(asText);
    EXPECT_EQ(*asText, text);
    // For 1049576 bytes of content, capacity must stay within one page of the size rather than
    // near twice it.
    EXPECT_LT(asText->capacity(), text.size() + 4096);
    auto asData = Sandbox::readFile(path);
    ASSERT_TRUE(asData);
    EXPECT_EQ(asData->size(), text.size());
    EXPECT_LT(asData->capacity(), text.size() + 4096);
}

TEST_F(SandboxTest, FailuresReportNothing)
{
    auto missingFolder = Sandbox::documents() / "missing" / "file";
    // A write into a folder that does not exist fails without creating that folder.
    EXPECT_FALSE(Sandbox::writeFileAtomically(missingFolder, "x"));
    EXPECT_FALSE(fs::exists(missingFolder.parent_path()));
    EXPECT_FALSE(Sandbox::writeFileAtomically(Sandbox::caches(), "over a folder"));
    EXPECT_TRUE(fs::is_directory(Sandbox::caches()));
    // The failed write over Caches leaves no temporary file in Library.
    EXPECT_EQ(entries(Sandbox::home() / "Library"), (std::vector<std::string> { "Caches", "Preferences" }));

    EXPECT_FALSE(Sandbox::readFile(Sandbox::documents() / "nothing"));
    // Reading a folder as a file gives nothing.
    EXPECT_FALSE(Sandbox::readFile(Sandbox::documents()));
    EXPECT_FALSE(Sandbox::readTextFile(Sandbox::documents() / "nothing"));
}

}
