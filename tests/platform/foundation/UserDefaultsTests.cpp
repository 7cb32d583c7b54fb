/*
 * Tests the persistent defaults store end to end. Each fixture run points the sandbox home at a
 * temp folder named for the process and the test, sets a bundle identifier and rebuilds the
 * standard instance, so the store's file sits in the preferences folder under that identifier.
 * Tests write with setObject and then call synchronize, run the main loop's pending work, or call
 * resetStandard to drop the instance and read the file again. They then compare what the getters
 * return or decode the file bytes directly. The tests rely on resetStandard leaving pending
 * changes on disk, as the test at 100 shows.
 */
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "support/WaitCeiling.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

using namespace foundation;
namespace fs = std::filesystem;

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test thread becomes the main run loop's thread and starts from a fresh loop, so
        // runPending in a test runs only work posted by that test.
        RunLoop::adoptCurrentThread();
        RunLoop::main().reset();
        // The process id and test name keep concurrent runs and different tests out of each
        // other's folders; remove_all clears whatever an earlier crashed run left behind.
        m_root = fs::temp_directory_path() / ("defaults-test-" + std::to_string(::getpid()) + "-"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        // Everything else depends on this, since file() derives its path from the sandbox home.
        ASSERT_TRUE(Sandbox::setHome(m_root / "home"));
        UserDefaults::setBundleIdentifier("com.portal.app");
        // The reset comes after the identifier is set, so standard() is rebuilt against this
        // test's home and file name.
        UserDefaults::resetStandard();
    }
    void TearDown() override
    {
        // Resetting before the folder is removed lets any pending write land first, so it cannot
        // recreate files after cleanup.
        UserDefaults::resetStandard();
        fs::remove_all(m_root);
    }

    static UserDefaults& defaults() { return UserDefaults::standard(); }
    // The path is computed on every call, so it follows later setHome calls.
    static fs::path file() { return Sandbox::preferences() / "com.portal.app.plist"; }

    fs::path m_root;
};

// Covers every property-list kind, including both int64 limits, non-ASCII text, the bytes 0 and
// 0xff, a fractional date, an empty string and containers nested two deep.
Dictionary sampleValues()
{
    return Dictionary {
        { "text", "登录成功" },
        { "negative", -42 },
        { "minimum", INT64_MIN },
        { "maximum", INT64_MAX },
        { "real", 2.5 },
        { "flag", true },
        { "data", Data { 0, 1, 0xfe, 0xff } },
        { "date", Date { 1388534400.5 } },
        { "empty", "" },
        { "list", Array { "a", 1, false, Dictionary { { "inner", Array {} } } } },
        { "account", Dictionary { { "name", "张三" }, { "id", 7 } } },
    };
}

// Besides the round trip, this checks the format on disk: the file starts with the 8-byte binary
// marker and decodes to exactly the stored dictionary.
TEST_F(UserDefaultsTest, ValuesSurviveARestartInABinaryPropertyList)
{
    auto values = sampleValues();
    for (const auto& [key, value] : values)
        ASSERT_TRUE(defaults().setObject(value, key)) << key;
    EXPECT_TRUE(defaults().synchronize());

    UserDefaults::resetStandard();
    EXPECT_EQ(defaults().dictionaryRepresentation(), values);
    for (const auto& [key, value] : values)
        EXPECT_EQ(defaults().objectForKey(key), value) << key;

    auto bytes = Sandbox::readTextFile(file());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->substr(0, 8), "bplist00");
    EXPECT_EQ(PropertyList::decode(*bytes), Value(values));
}

// A null at the top or nested at any depth, or an absent value inside an array, makes the whole
// setObject fail; the key keeps "kept" and the file bytes are unchanged after synchronize.
TEST_F(UserDefaultsTest, RefusesValuesThatAreNoPropertyListAndStoresNothing)
{
    ASSERT_TRUE(defaults().setObject("kept", "key"));
    ASSERT_TRUE(defaults().synchronize());
    auto before = Sandbox::readTextFile(file());
    ASSERT_TRUE(before);
    const Value refused[] = {
        Value::null(),
        Array { 1, Value::null() },
        Array { 1, Value() },
        Dictionary { { "fine", 1 }, { "deep", Dictionary { { "bad", Value::null() } } } },
    };
    for (auto& value : refused) {
        EXPECT_FALSE(defaults().setObject(value, "key")) << describe(value);
        EXPECT_EQ(defaults().objectForKey("key"), Value("kept"));
    }
    EXPECT_TRUE(defaults().synchronize());
    EXPECT_EQ(Sandbox::readTextFile(file()), before);
}

// Each text is used both as the key and inside the stored array, so key and value are both
// repaired on the way to disk. Each bad byte becomes one U+FFFD: the three-byte case gives three,
// the cut-off two-byte sequence gives two, and "a\0b" (3 bytes) returns as "a", U+FFFD, "b". Valid
// text comes back unchanged.
TEST_F(UserDefaultsTest, TextsAPropertyListCannotHoldComeBackWithReplacementCharacters)
{
    const std::pair<std::string, std::string> cases[] = {
        { "a\xff" "b", "a\uFFFD" "b" },
        { std::string("a\0b", 3), "a\uFFFD" "b" },
        { "\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD" },
        { "\xc0\xaf", "\uFFFD\uFFFD" },
        { "\xe6\x96", "\uFFFD\uFFFD" },
        { "新闻 😀 ok", "新闻 😀 ok" },
    };
    for (auto& [stored, expected] : cases) {
        ASSERT_TRUE(defaults().setObject(Array { stored }, stored));
        UserDefaults::resetStandard();
        auto values = defaults().dictionaryRepresentation();
        EXPECT_EQ(values[expected], Value(Array { expected })) << describe(Value(stored));
        // Removing the repaired key lets the next case start from an empty store.
        defaults().removeObject(expected);
    }
}

// setObject and removeObject only schedule a write; the file is absent until the loop turns, and
// then it holds only the net result {b: two}.
TEST_F(UserDefaultsTest, ChangesReachTheFileOnTheNextLoopTurn)
{
    defaults().setObject("one", "a");
    defaults().setObject("two", "b");
    defaults().removeObject("a");
    EXPECT_FALSE(fs::exists(file()));
    RunLoop::main().runPending();
    auto bytes = Sandbox::readTextFile(file());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(PropertyList::decode(*bytes), Value(Dictionary { { "b", "two" } }));
}

// A private instance with its own path writes on destruction; the loop turn afterwards then runs
// whatever it posted.
TEST_F(UserDefaultsTest, OwnInstanceWritesItsFileWhenItDies)
{
    auto path = Sandbox::documents() / "own.plist";
    {
        UserDefaults own(path);
        own.setObject(Array { "x", 2 }, "list");
    }
    RunLoop::main().runPending(); // the dead instance's posted write must be harmless
    UserDefaults reread(path);
    EXPECT_EQ(reread.arrayForKey("list"), (Array { "x", 2 }));
}

// Setting an absent Value() succeeds and deletes the key, and removing a key that was never set
// does nothing, so after the restart the store is empty.
TEST_F(UserDefaultsTest, AbsentValueOrRemoveObjectDeletesTheKeyOnDisk)
{
    defaults().setObject(1, "a");
    defaults().setObject(2, "b");
    EXPECT_TRUE(defaults().setObject(Value(), "a"));
    defaults().removeObject("b");
    defaults().removeObject("never-set");
    UserDefaults::resetStandard();
    EXPECT_TRUE(defaults().dictionaryRepresentation().empty());
    EXPECT_TRUE(defaults().objectForKey("a").isAbsent());
}

// Each case stores one value under "k" and reads it four ways. Text parses a leading number: "
// -7.5" gives -7 as an integer, -7.5 as a double and true. "YES" is true yet 0 as a number.
// Numbers and bools have a decimal string form. Containers, data and absent give nullopt, false
// and zero.
TEST_F(UserDefaultsTest, TypedGettersConvertAsThePlatformDoes)
{
    struct Case {
        Value stored;
        std::optional<std::string> string;
        bool flag;
        std::int64_t integer;
        double real;
    };
    const Case cases[] = {
        { "42abc", "42abc", true, 42, 42 },
        { "YES", "YES", true, 0, 0 },
        { "no", "no", false, 0, 0 },
        { " -7.5", " -7.5", true, -7, -7.5 },
        { 1.5, "1.5", true, 1, 1.5 },
        { -3, "-3", true, -3, -3 },
        { true, "1", true, 1, 1 },
        { false, "0", false, 0, 0 },
        { Array { 1 }, std::nullopt, false, 0, 0 },
        { Data { 1 }, std::nullopt, false, 0, 0 },
        { Value(), std::nullopt, false, 0, 0 },
    };
    for (auto& c : cases) {
        defaults().setObject(c.stored, "k");
        SCOPED_TRACE(describe(c.stored));
        EXPECT_EQ(defaults().stringForKey("k"), c.string);
        EXPECT_EQ(defaults().boolForKey("k"), c.flag);
        EXPECT_EQ(defaults().integerForKey("k"), c.integer);
        EXPECT_DOUBLE_EQ(defaults().doubleForKey("k"), c.real);
    }

    // The container getters answer only for their exact type; asking for data under an array key
    // gives nothing.
    defaults().setObject(Data { 9, 8 }, "data");
    defaults().setObject(Array { "x" }, "array");
    defaults().setObject(Dictionary { { "y", 1 } }, "dictionary");
    EXPECT_EQ(defaults().dataForKey("data"), (Data { 9, 8 }));
    EXPECT_EQ(defaults().arrayForKey("array"), (Array { "x" }));
    EXPECT_EQ(defaults().dictionaryForKey("dictionary"), (Dictionary { { "y", 1 } }));
    EXPECT_FALSE(defaults().dataForKey("array"));
    EXPECT_FALSE(defaults().arrayForKey("dictionary"));
    EXPECT_FALSE(defaults().dictionaryForKey("data"));
}

// Each damaged body is written, then the store restarts. It must come up empty, move the file
// aside byte for byte and log the aside path. The bodies cover an empty file, the bare binary
// marker, that marker followed by junk, cut-off XML and a well-formed list whose root is not a
// dictionary.
TEST_F(UserDefaultsTest, ADamagedFileIsSetAsideAndTheDefaultsStartAfresh)
{
    // A dictionary whose key holds U+0000, which made the property-list library abort at every launch.
    const std::string nulKey("bplist00\xD1\x01\x02\x62\x00\x61\x00\x00\x10\x01\x08\x0B\x10"
        "\0\0\0\0\0\0\x01\x01" "\0\0\0\0\0\0\0\x03" "\0\0\0\0\0\0\0\0" "\0\0\0\0\0\0\0\x12", 53);
    const std::string damaged[] = { nulKey, "", "bplist00", "bplist00\xff\xff garbage", "<plist><dict><key>a</key>",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>not a dictionary</string></array></plist>" };
    LogCapture log;
    for (std::size_t i = 0; i < std::size(damaged); ++i) {
        ASSERT_TRUE(Sandbox::writeFileAtomically(file(), damaged[i]));
        UserDefaults::resetStandard();
        EXPECT_TRUE(defaults().dictionaryRepresentation().empty()) << i;
        EXPECT_FALSE(fs::exists(file())) << i;
        auto aside = file();
        // Earlier aside files stay in place, so later names get a number: case 0 goes to
        // ".damaged", case 1 to ".damaged-2" and case 5 to ".damaged-6".
        aside += i == 0 ? ".damaged" : ".damaged-" + std::to_string(i + 1);
        EXPECT_EQ(Sandbox::readTextFile(aside), damaged[i]) << aside;
        EXPECT_TRUE(log.contains(aside.string())) << aside;
    }
    // After all that, an ordinary write must still reach a fresh file.
    defaults().setObject("v", "k");
    RunLoop::main().runPending();
    EXPECT_EQ(PropertyList::decode(*Sandbox::readTextFile(file())), Value(Dictionary { { "k", "v" } }));
}

// Preferences stored as an XML property list are read as well as binary ones.
TEST_F(UserDefaultsTest, ReadsPreferencesWrittenAsXml)
{
    auto xml = PropertyList::encodeXml(Value(Dictionary { { "server", "http://example.com" }, { "count", -5 } }));
    ASSERT_TRUE(xml);
    ASSERT_TRUE(Sandbox::writeFileAtomically(file(), *xml));
    UserDefaults::resetStandard();
    EXPECT_EQ(defaults().stringForKey("server"), "http://example.com");
    EXPECT_EQ(defaults().integerForKey("count"), -5);
}

// A new identifier opens a different file, so "k" reads as absent there. A new home is picked up
// without resetStandard, and going back to the first home finds "first", which reached disk
// through the reset at 234.
TEST_F(UserDefaultsTest, FileFollowsTheBundleIdentifierAndTheSandboxHome)
{
    defaults().setObject("first", "k");
    UserDefaults::setBundleIdentifier("com.example.other");
    UserDefaults::resetStandard();
    EXPECT_TRUE(defaults().objectForKey("k").isAbsent());
    defaults().setObject("second", "k");
    EXPECT_TRUE(defaults().synchronize());
    EXPECT_TRUE(fs::exists(Sandbox::preferences() / "com.example.other.plist"));
    UserDefaults::setBundleIdentifier("com.portal.app");

    ASSERT_TRUE(Sandbox::setHome(m_root / "other-home"));
    EXPECT_TRUE(defaults().objectForKey("k").isAbsent()) << "a new home has its own defaults";
    ASSERT_TRUE(Sandbox::setHome(m_root / "home"));
    EXPECT_EQ(defaults().objectForKey("k"), Value("first"));
}

// Four detached threads write 25 distinct keys each, 100 in all, into one shared instance, and
// each reads back its own write at once. After the threads go idle and the store restarts, every
// one of the 100 keys must read back its value.
TEST_F(UserDefaultsTest, ConcurrentWritersAllLand)
{
    auto& shared = defaults();
    for (int t = 0; t < 4; ++t) {
        Thread::detach([&shared, t] {
            for (int i = 0; i < 25; ++i) {
                auto key = "t" + std::to_string(t) + "-" + std::to_string(i);
                shared.setObject(i, key);
                EXPECT_EQ(shared.integerForKey(key), i);
            }
        });
    }
    ASSERT_TRUE(Thread::waitForIdle(support::waitCeiling));
    UserDefaults::resetStandard();
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(defaults().objectForKey("t" + std::to_string(t) + "-" + std::to_string(i)), Value(i));
    }
}

}
