/*
 * Tests the keyed archive: a Dictionary of named roots is encoded into archiver-shaped binary
 * plist bytes, written under the sandbox, and read or decoded back to an equal Dictionary. The
 * fixture points the Sandbox home at a temporary directory per process and test, so files written
 * through documents() or caches() are removed in TearDown. Helpers built on the plist node API
 * assemble hand-made archives. These feed the decoder foreign, damaged, cyclic or shared object
 * graphs, which must decode to nothing or to a stable value without crashing.
 */
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/PropertyListNode.h"
#include "platform/foundation/Sandbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>

using namespace foundation;
namespace fs = std::filesystem;

namespace {

class KeyedArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory name joins the process id and the current test's name, so concurrent
        // processes and successive tests never share it. It is removed first in case an earlier
        // run left it behind.
        m_root = fs::temp_directory_path() / ("archive-test-" + std::to_string(::getpid()) + "-"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        ASSERT_TRUE(Sandbox::setHome(m_root));
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path m_root;
};

// Covers the kinds the archive must keep: non-ASCII and emoji text, zero and negative numbers,
// booleans, empty text, null, a fractional Date, Data holding zero and high bytes, repeated
// strings and empty containers.
Dictionary sampleRoots()
{
    Array rows;
    for (int i = 0; i < 3; ++i) {
        rows.push_back(Dictionary {
            { "title", "新闻标题 " + std::to_string(i) },
            { "id", 1000 + i },
            { "price", 12.5 * i },
            { "collect", i % 2 == 0 },
            { "offset", -i },
            { "summary", "" },
            { "picture", Value::null() },
        });
    }
    return Dictionary {
        { "root", Dictionary { { "rows", rows }, { "count", 3 }, { "name", "收藏 😀" } } },
        { "saved", Date { 1388534400.25 } },
        { "blob", Data { 0, 1, 2, 0xff } },
        { "tags", Array { "a", "a", Array {}, Dictionary {} } },
    };
}

TEST_F(KeyedArchiveTest, RootsReadBackEqual)
{
    auto roots = sampleRoots();
    auto path = Sandbox::documents() / "list.archive";
    ASSERT_TRUE(KeyedArchive::write(roots, path));
    // archiveRootObject stores one value that unarchiveObjectWithFile returns directly, and a
    // missing file yields an absent Value rather than an error.
    EXPECT_EQ(KeyedArchive::read(path), roots);

    auto single = roots["root"];
    ASSERT_TRUE(KeyedArchive::archiveRootObject(single, path));
    EXPECT_EQ(KeyedArchive::unarchiveObjectWithFile(path), single);
    EXPECT_TRUE(KeyedArchive::unarchiveObjectWithFile(Sandbox::documents() / "missing").isAbsent());
}

TEST_F(KeyedArchiveTest, AbsentValuesCannotBeArchived)
{
    // An absent Value anywhere, even nested in an array, makes encoding fail, and write then
    // leaves no file behind.
    EXPECT_FALSE(KeyedArchive::encode(Dictionary { { "root", Array { 1, Value() } } }));
    EXPECT_FALSE(KeyedArchive::write(Dictionary { { "root", Value() } }, Sandbox::documents() / "x"));
    EXPECT_FALSE(fs::exists(Sandbox::documents() / "x"));
}

TEST_F(KeyedArchiveTest, LayoutIsTheArchiversAsPlistutilPrintsIt)
{
    auto path = Sandbox::documents() / "list.archive";
    ASSERT_TRUE(KeyedArchive::write(sampleRoots(), path));
    // The archive is written before this check, so a failed write still fails the test when
    // plistutil is missing. The printed XML is then searched for fixed substrings.
    if (std::system("command -v plistutil >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "plistutil is not installed";
    std::string command = "plistutil -i '" + path.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    ASSERT_EQ(::pclose(pipe), 0);

    // The NS.time value differs from the seconds stored in the Date by a fixed offset, so dates
    // are kept relative to a different reference than the one Date holds.
    for (const char* expected : {
             "<key>$archiver</key>\n\t<string>NSKeyedArchiver</string>",
             "<key>$version</key>\n\t<integer>100000</integer>",
             "<key>$top</key>",
             "<key>root</key>\n\t\t<dict>\n\t\t\t<key>CF$UID</key>",
             "<string>$null</string>",
             "<key>$classname</key>\n\t\t\t<string>NSMutableDictionary</string>",
             "<string>NSDictionary</string>",
             "<key>$classname</key>\n\t\t\t<string>NSMutableArray</string>",
             "<key>$classname</key>\n\t\t\t<string>NSDate</string>",
             "<key>$classname</key>\n\t\t\t<string>NSNull</string>",
             "<key>NS.keys</key>",
             "<key>NS.objects</key>",
             "<key>NS.time</key>\n\t\t\t<real>410227200.25",
             "<string>新闻标题 1</string>",
             "<integer>-2</integer>",
             "<true/>",
         })
        EXPECT_NE(output.find(expected), std::string::npos) << expected << "\n" << output.substr(0, 3000);
}

// Builds the bytes of an archive-shaped binary plist whose $objects are given.
std::string archiveWithObjects(std::vector<PlistNode> objects, std::uint64_t rootUid)
{
    // $top maps root to a UID indexing into $objects. Each child's ownership passes to its parent
    // through release, so only the outer archive node frees the tree.
    PlistNode archive(plist_new_dict());
    plist_dict_set_item(archive.get(), "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(archive.get(), "$version", plist_new_uint(100000));
    PlistNode top(plist_new_dict());
    plist_dict_set_item(top.get(), "root", plist_new_uid(rootUid));
    plist_dict_set_item(archive.get(), "$top", top.release());
    PlistNode array(plist_new_array());
    for (auto& object : objects)
        plist_array_append_item(array.get(), object.release());
    plist_dict_set_item(archive.get(), "$objects", array.release());
    return binaryFromPlistNode(archive.get());
}

// Both $class and the items are UIDs, that is, indexes into $objects, and they are not
// range-checked here, which the damaged cases rely on.
PlistNode arrayObject(std::uint64_t classUid, std::vector<std::uint64_t> items)
{
    PlistNode node(plist_new_dict());
    plist_dict_set_item(node.get(), "$class", plist_new_uid(classUid));
    PlistNode uids(plist_new_array());
    for (auto uid : items)
        plist_array_append_item(uids.get(), plist_new_uid(uid));
    plist_dict_set_item(node.get(), "NS.objects", uids.release());
    return node;
}

PlistNode arrayClass()
{
    PlistNode node(plist_new_dict());
    plist_dict_set_item(node.get(), "$classname", plist_new_string("NSArray"));
    return node;
}

TEST_F(KeyedArchiveTest, ForeignOrDamagedBytesReadAsNothing)
{
    auto valid = *KeyedArchive::encode(sampleRoots());
    auto build = [](auto... parts) {
        std::vector<PlistNode> objects;
        (objects.push_back(std::move(parts)), ...);
        return objects;
    };
    auto xmlArchive = [] {
        PlistNode archive(plist_new_dict());
        plist_dict_set_item(archive.get(), "$archiver", plist_new_string("NSKeyedArchiver"));
        plist_dict_set_item(archive.get(), "$top", plist_new_dict());
        plist_dict_set_item(archive.get(), "$objects", plist_new_array());
        char* xml = nullptr;
        std::uint32_t length = 0;
        plist_to_xml(archive.get(), &xml, &length);
        std::string text(xml, length);
        plist_to_xml_free(xml);
        return text;
    };
    auto withoutObjects = [] {
        PlistNode archive(plist_new_dict());
        plist_dict_set_item(archive.get(), "$archiver", plist_new_string("NSKeyedArchiver"));
        plist_dict_set_item(archive.get(), "$top", plist_new_dict());
        return binaryFromPlistNode(archive.get());
    };
    auto plainPlist = [] {
        PlistNode list(plist_new_array());
        plist_array_append_item(list.get(), plist_new_string("x"));
        return binaryFromPlistNode(list.get());
    };
    auto nullNode = [] { return PlistNode(plist_new_string("$null")); };

    struct Case {
        const char* name;
        std::string bytes;
    };
    // Index 0 is the $null string in every hand-made case, so real objects start at 1.
    // arrayObject(2, {1}) at index 1 contains itself, and in the two-step cycle objects 1 and 2
    // point at each other, both using the class at index 3.
    const Case cases[] = {
        { "empty", "" },
        { "magic only", "bplist00" },
        { "text", "hello, this is no archive at all" },
        { "xml archive", xmlArchive() },
        { "no $objects", withoutObjects() },
        { "plain plist", plainPlist() },
        { "root uid out of range", archiveWithObjects(build(nullNode()), 5) },
        { "item uid out of range", archiveWithObjects(build(nullNode(), arrayObject(2, { 9 }), arrayClass()), 1) },
        { "class uid out of range", archiveWithObjects(build(nullNode(), arrayObject(7, {})), 1) },
        { "self-containing array", archiveWithObjects(build(nullNode(), arrayObject(2, { 1 }), arrayClass()), 1) },
        { "two-step cycle", archiveWithObjects(build(nullNode(), arrayObject(3, { 2 }), arrayObject(3, { 1 }), arrayClass()), 1) },
        { "object without class", archiveWithObjects(build(nullNode(), PlistNode(plist_new_dict())), 1) },
    };
    for (auto& c : cases) {
        EXPECT_FALSE(KeyedArchive::decode(c.bytes)) << c.name;
        auto path = Sandbox::documents() / "damaged";
        // Each case is checked as raw bytes and again through a file written atomically, so read
        // must refuse it too.
        ASSERT_TRUE(Sandbox::writeFileAtomically(path, c.bytes));
        EXPECT_FALSE(KeyedArchive::read(path)) << c.name;
    }
    EXPECT_FALSE(KeyedArchive::read(Sandbox::documents() / "missing"));

    // Every proper prefix of a valid archive, from empty up to one byte short, must be refused.
    for (std::size_t length = 0; length < valid.size(); ++length)
        EXPECT_FALSE(KeyedArchive::decode(std::string_view(valid).substr(0, length))) << "truncated to " << length;
}

TEST_F(KeyedArchiveTest, SharedObjectsDecodeOnceAndKeepTheirValue)
{
    // A chain where each array holds the next one twice doubles at every step if decoded naively.
    std::vector<PlistNode> objects;
    objects.emplace_back(plist_new_string("$null"));
    // Object 0 is $null, objects 1 to 60 each list the next index twice, object 61 is the leaf
    // string and object 62 is the class, hence classUid = depth + 2. The walk below follows
    // element 0 through 60 levels and expects two elements at each.
    const std::uint64_t depth = 60;
    std::uint64_t classUid = depth + 2;
    for (std::uint64_t i = 1; i <= depth; ++i)
        objects.push_back(arrayObject(classUid, { i + 1, i + 1 }));
    objects.emplace_back(plist_new_string("leaf"));
    objects.push_back(arrayClass());
    auto decoded = KeyedArchive::decode(archiveWithObjects(std::move(objects), 1));
    ASSERT_TRUE(decoded);
    const Value* level = &(*decoded)["root"];
    for (std::uint64_t i = 0; i < depth; ++i) {
        ASSERT_EQ(level->size(), 2u);
        level = &(*level)[0];
    }
    EXPECT_EQ(*level, Value("leaf"));
}

TEST_F(KeyedArchiveTest, FlippedBytesNeverCrashAndWhatDecodesIsStable)
{
    auto valid = *KeyedArchive::encode(sampleRoots());
    // A fixed seed makes the flips repeatable. Each round replaces one to four random bytes, and
    // any result that decodes must survive a second encode and decode unchanged.
    std::mt19937 random(20240601);
    for (int round = 0; round < 3000; ++round) {
        auto bytes = valid;
        for (int flips = 1 + round % 4; flips > 0; --flips)
            bytes[random() % bytes.size()] = static_cast<char>(random());
        auto decoded = KeyedArchive::decode(bytes);
        if (!decoded)
            continue;
        auto again = KeyedArchive::encode(*decoded);
        if (!again)
            continue; // a flip may turn a value into something that cannot be archived again
        auto back = KeyedArchive::decode(*again);
        EXPECT_EQ(back, decoded) << "round " << round << "\n" << describe(Value(*decoded)) << "\n" << (back ? describe(Value(*back)) : "nullopt");
    }
}

// Ten thousand rows with many repeated strings and an occasional null check that a large archive
// still reads back equal.
TEST_F(KeyedArchiveTest, TenThousandRowsReadBackEqual)
{
    Array rows;
    for (int i = 0; i < 10000; ++i) {
        rows.push_back(Dictionary {
            { "id", i },
            { "title", "第" + std::to_string(i) + "条新闻" },
            { "block_name", "公司新闻" },
            { "imageurl", "http://example.com/upload/" + std::to_string(i) + ".jpg" },
            { "price", i * 0.5 },
            { "IsTop", i % 2 == 0 },
            { "mediastate", i % 7 ? Value("0") : Value::null() },
        });
    }
    const Dictionary roots { { "root", Dictionary { { "rows", rows }, { "pagecount", 1000 } } } };
    auto path = Sandbox::caches() / "list.archive";

    ASSERT_TRUE(KeyedArchive::write(roots, path));
    EXPECT_EQ(KeyedArchive::read(path), roots);
}

TEST_F(KeyedArchiveTest, ARootNameHoldingNulMakesTheArchiveDamaged)
{
    auto bytes = *KeyedArchive::encode(Dictionary { { "ro", 1 } });
    // The root name is the only "ro" in the file; a one-unit UTF-16 text takes the same three bytes.
    const auto at = bytes.find("\x52ro");
    ASSERT_NE(at, std::string::npos);
    // withName keeps the file's length by replacing the three bytes with a leading byte and one
    // two-byte UTF-16 unit. A unit of zero then A renames the root to "A", while a unit of two
    // zero bytes gives a name holding NUL, which must make the whole decode fail.
    auto withName = [&](std::string_view unit) { return bytes.substr(0, at) + "\x61" + std::string(unit) + bytes.substr(at + 3); };
    const auto renamed = KeyedArchive::decode(withName(std::string_view("\0A", 2)));
    ASSERT_TRUE(renamed);
    EXPECT_EQ((*renamed)["A"], Value(1));
    const std::string damaged = withName(std::string_view("\0\0", 2));
    EXPECT_FALSE(KeyedArchive::decode(damaged));
}

}
