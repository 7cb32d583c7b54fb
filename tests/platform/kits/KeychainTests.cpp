/*
 * Tests a password store keyed by service and account: setting, replacing and reading passwords,
 * removal by an empty password or by remove, file and folder permissions, and recovery from an
 * unreadable store by moving it aside. A fixture points the sandbox home at a fresh temporary
 * folder named by process id and test name, and deletes it afterwards.
 */
#include "platform/kits/Keychain.h"

#include "platform/foundation/Log.h"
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
        // Leftovers from an earlier run with the same name are cleared before the home is set.
        fs::remove_all(m_root);
        ASSERT_TRUE(foundation::Sandbox::setHome(m_root));
    }
    void TearDown() override { fs::remove_all(m_root); }

    static unsigned mode(const fs::path& path)
    {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        // Keeps only the permission bits, so 0600 compares directly.
        return info.st_mode & 0777;
    }

    fs::path m_root;
};

}

TEST_F(KeychainTest, ItemsAreKeptPerServiceAndAccountAndSurviveAReread)
{
    EXPECT_EQ(Keychain::password("svc", "alice"), std::nullopt);
    ASSERT_TRUE(Keychain::setPassword("svc", "alice", "first"));
    // The second set replaces the first.
    ASSERT_TRUE(Keychain::setPassword("svc", "alice", "s3cret 密码"));
    ASSERT_TRUE(Keychain::setPassword("svc", "bob", "other"));
    ASSERT_TRUE(Keychain::setPassword("second", "alice", "elsewhere"));

    // A pair missing either half of a stored key reads nothing.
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
    // An empty password deletes the item rather than storing "".
    ASSERT_TRUE(Keychain::setPassword("svc", "alice", ""));
    EXPECT_EQ(Keychain::password("svc", "alice"), std::nullopt);
    EXPECT_EQ(Keychain::password("svc", "bob"), "pw2");

    ASSERT_TRUE(Keychain::remove("svc", "bob"));
    EXPECT_EQ(Keychain::password("svc", "bob"), std::nullopt);
    // Nothing left: no file holds even an empty store.
    EXPECT_FALSE(fs::exists(Keychain::storePath()));
    // Removing an item that is not there still succeeds.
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

    // A store that is no property list counts as empty; it is set aside, not replaced.
    EXPECT_EQ(Keychain::password("svc", "alice"), std::nullopt);
    ASSERT_TRUE(Keychain::setPassword("svc", "alice", "pw"));
    EXPECT_EQ(mode(path), 0600u);
    EXPECT_EQ(mode(path.parent_path()), 0700u);
    EXPECT_EQ(Keychain::password("svc", "alice"), "pw");
    auto aside = path;
    aside += ".damaged";
    EXPECT_EQ(mode(aside), 0600u);
    for (auto& entry : fs::directory_iterator(path.parent_path()))
        EXPECT_TRUE(entry.path() == path || entry.path() == aside) << "no temporary file stays behind: " << entry.path();
}

TEST_F(KeychainTest, ADamagedStoreIsSetAsideWithItsBytesBeforeTheStoreStartsAfresh)
{
    // A dictionary whose key holds U+0000, which made the property-list library abort.
    const std::string nulKey("bplist00\xD1\x01\x02\x62\x00\x61\x00\x00\x10\x01\x08\x0B\x10"
        "\0\0\0\0\0\0\x01\x01" "\0\0\0\0\0\0\0\x03" "\0\0\0\0\0\0\0\0" "\0\0\0\0\0\0\0\x12", 53);
    // Three damaged forms: a key holding U+0000, a binary header cut short, and unterminated XML.
    const std::string damaged[] = { nulKey, std::string("bplist00\xff", 9), "<plist><dict><key>svc</key>" };
    auto path = Keychain::storePath();
    fs::create_directories(path.parent_path());
    foundation::LogCapture log;

    for (std::size_t i = 0; i < std::size(damaged); ++i) {
        ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(path, damaged[i], foundation::FilePermissions::OwnerOnly));
        EXPECT_EQ(Keychain::password("svc", "alice"), std::nullopt) << i;
        ASSERT_TRUE(Keychain::setPassword("svc", "alice", "new " + std::to_string(i))) << i;
        EXPECT_EQ(Keychain::password("svc", "alice"), "new " + std::to_string(i));
        auto aside = path;
        // The first set-aside copy is .damaged; later ones, with that name taken, get .damaged-2
        // and .damaged-3.
        aside += i == 0 ? ".damaged" : ".damaged-" + std::to_string(i + 1);
        // The copy keeps the damaged bytes exactly.
        EXPECT_EQ(foundation::Sandbox::readTextFile(aside), damaged[i]) << aside;
        EXPECT_EQ(mode(aside), 0600u) << aside;
        // The log names where the copy went.
        EXPECT_TRUE(log.contains(aside.string())) << aside;
    }
}
