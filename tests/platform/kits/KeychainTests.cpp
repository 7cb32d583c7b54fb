#include "platform/kits/Keychain.h"

#include "platform/foundation/Sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace kits;
namespace fs = std::filesystem;

namespace {

class KeychainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("keychain-test-" + std::to_string(::getpid()) + "-"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        ASSERT_TRUE(foundation::Sandbox::setHome(m_root));
    }
    void TearDown() override { fs::remove_all(m_root); }

    static unsigned mode(const fs::path& path)
    {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 0777;
    }

    fs::path m_root;
};

}

TEST_F(KeychainTest, ItemsAreKeptPerServiceAndAccountAndSurviveAReread)
{
    EXPECT_EQ(Keychain::password("svc", "alice"), std::nullopt);
    ASSERT_TRUE(Keychain::setPassword("svc", "alice", "first"));
    ASSERT_TRUE(Keychain::setPassword("svc", "alice", "s3cret 密码"));
    ASSERT_TRUE(Keychain::setPassword("svc", "bob", "other"));
    ASSERT_TRUE(Keychain::setPassword("second", "alice", "elsewhere"));

    struct Case {
        const char* service;
        const char* account;
        std::optional<std::string> expected;
    } cases[] = {
        { "svc", "alice", "s3cret 密码" },
        { "svc", "bob", "other" },
        { "second", "alice", "elsewhere" },
        { "second", "bob", std::nullopt },
        { "none", "alice", std::nullopt },
    };
    for (auto& c : cases)
        EXPECT_EQ(Keychain::password(c.service, c.account), c.expected) << c.service << "/" << c.account;
}

TEST_F(KeychainTest, AnEmptyPasswordRemovesTheItemOnly)
{
    ASSERT_TRUE(Keychain::setPassword("svc", "alice", "pw1"));
    ASSERT_TRUE(Keychain::setPassword("svc", "bob", "pw2"));
    ASSERT_TRUE(Keychain::setPassword("svc", "alice", ""));
    EXPECT_EQ(Keychain::password("svc", "alice"), std::nullopt);
    EXPECT_EQ(Keychain::password("svc", "bob"), "pw2");

    ASSERT_TRUE(Keychain::remove("svc", "bob"));
    EXPECT_EQ(Keychain::password("svc", "bob"), std::nullopt);
    // Nothing left: no file holds even an empty store.
    EXPECT_FALSE(fs::exists(Keychain::storePath()));
    EXPECT_TRUE(Keychain::remove("svc", "bob"));
}

TEST_F(KeychainTest, TheStoreIsReadableByItsOwnerOnlyEvenWhenItWasNot)
{
    auto path = Keychain::storePath();
    EXPECT_TRUE(path.string().starts_with(m_root.string())) << path;
    fs::create_directories(path.parent_path());
    ::chmod(path.parent_path().c_str(), 0755);
    std::ofstream(path) << "left by someone else";
    ::chmod(path.c_str(), 0644);

    // A store that is no property list counts as empty and is replaced.
    EXPECT_EQ(Keychain::password("svc", "alice"), std::nullopt);
    ASSERT_TRUE(Keychain::setPassword("svc", "alice", "pw"));
    EXPECT_EQ(mode(path), 0600u);
    EXPECT_EQ(mode(path.parent_path()), 0700u);
    EXPECT_EQ(Keychain::password("svc", "alice"), "pw");
    for (auto& entry : fs::directory_iterator(path.parent_path()))
        EXPECT_EQ(entry.path(), path) << "no temporary file stays behind";
}
