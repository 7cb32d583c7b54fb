/*
 * Round-trips property lists through the binary and XML encoders and the decoder, checks them
 * against libplist in both directions, and feeds the decoder damaged input. wideValue builds one
 * value that reaches every width the binary layout has, and the two libplist helpers convert
 * between Value and libplist nodes so that each side reads what the other wrote. The damage test
 * builds files directly with BinaryPropertyListWriter. There, reserve, add and set calls return
 * references, and take returns a file's bytes with the given reference at its top. The same writer
 * is used again after each take.
 */
#include "platform/foundation/BinaryPropertyListWriter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListNode.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>

using namespace foundation;

namespace {

// Values that reach every width the binary layout has: long counts, two-byte references, wide offsets, integers
// of each size and sign, four-byte UTF-16 sequences.
Value wideValue()
{
    // Three hundred distinct texts lift the object count above 255, which is what the long counts
    // and two-byte references in the comment above need.
    Array many;
    for (int i = 0; i < 300; ++i)
        many.push_back("item " + std::to_string(i));
    // The integers sit on each side of every size boundary (255/256, 65535/65536,
    // 4294967295/4294967296), and the 70000-byte data needs a length and offsets wider than two
    // bytes.
    return Dictionary {
        { "integers", Array { 0, 255, 256, 65535, 65536, 4294967295LL, 4294967296LL, INT64_MAX, -1, INT64_MIN } },
        { "reals", Array { 0.5, -1e300, 3.0 } },
        { "flags", Array { true, false } },
        { "date", Date { 1388534400.5 } },
        { "texts", Array { "", "short", std::string(40, 'a'), "中文标题 😀 mixed", "\xC3\xA9" } },
        { "data", Data(70000, 0xAB) },
        { "many", many },
        { "nested", Dictionary { { "empty array", Array {} }, { "empty dictionary", Dictionary {} }, { "键", "值" } } },
    };
}

// A value that plistNodeFromValue cannot convert gives an empty string rather than a file.
std::string libplistBinary(const Value& value)
{
    auto node = plistNodeFromValue(value);
    return node ? binaryFromPlistNode(node.get()) : std::string();
}

// The PlistNode is declared before the return, so it holds the parsed node until
// valueFromPlistNode has built the Value from it. A node left null gives nullopt.
std::optional<Value> libplistRead(const std::string& bytes)
{
    plist_t node = nullptr;
    plist_from_bin(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &node);
    PlistNode owner(node);
    return node ? valueFromPlistNode(node) : std::nullopt;
}

// { "a\0": 1 }: a dictionary key whose UTF-16 text holds U+0000.
const std::string nulKeyList("bplist00\xD1\x01\x02\x62\x00\x61\x00\x00\x10\x01\x08\x0B\x10"
    "\0\0\0\0\0\0\x01\x01" "\0\0\0\0\0\0\0\x03" "\0\0\0\0\0\0\0\0" "\0\0\0\0\0\0\0\x12", 53);

TEST(PropertyListTest, BinaryListsReadBackEqualHereAndInLibplist)
{
    const Value value = wideValue();
    // Three readings must all equal the original: ours decoded here, ours decoded by libplist, and
    // libplist's file decoded here.
    auto ours = PropertyList::encodeBinary(value);
    ASSERT_TRUE(ours);
    EXPECT_EQ(PropertyList::decode(*ours), value);
    EXPECT_EQ(libplistRead(*ours), value);
    // And files that the library wrote read back here.
    EXPECT_EQ(PropertyList::decode(libplistBinary(value)), value);
}

TEST(PropertyListTest, XmlDatesBeyondTheirRangeAreClamped)
{
    const double referenceDate = 978307200; // 2001-01-01, where property-list dates count from
    // The clamped range is the reference date plus or minus the 32-bit second range. For example,
    // 7e297 comes back as 978307200 + 2147483647 = 3125790847, and -7e297 comes back as 978307200
    // - 2147483648 = -1169176448.
    const double latest = referenceDate + INT32_MAX;
    const double earliest = referenceDate + INT32_MIN;
    const struct {
        double seconds;
        double expected;
    } cases[] = { { 7e297, latest }, { HUGE_VAL, latest }, { -7e297, earliest }, { -HUGE_VAL, earliest },
        { std::nan(""), referenceDate }, { 1388534400, 1388534400 } };
    for (const auto& c : cases) {
        // SCOPED_TRACE attaches the input seconds to any failure inside this iteration.
        SCOPED_TRACE(c.seconds);
        auto xml = PropertyList::encodeXml(Value(Date { c.seconds }));
        ASSERT_TRUE(xml);
        auto back = PropertyList::decode(*xml);
        ASSERT_TRUE(back && back->isDate());
        EXPECT_EQ(back->asDate()->timeIntervalSince1970, c.expected);
    }
}

TEST(PropertyListTest, DamagedBinaryListsReadAsNothing)
{
    BinaryPropertyListWriter writer;
    // reserve gives a reference before its content exists, which is the only way setArray can make
    // an array that holds itself.
    const auto selfHolding = writer.reserve();
    const BinaryPropertyListWriter::Reference itself[] = { selfHolding };
    writer.setArray(selfHolding, itself);
    const std::string cycle = writer.take(selfHolding);
    // Wraps an empty array in levels - 1 further arrays. 200 levels must read and 300 must not, so
    // the decoder's depth limit lies between the two.
    auto nested = [&](int levels) {
        auto level = writer.addArray({});
        for (int i = 1; i < levels; ++i) {
            const BinaryPropertyListWriter::Reference inner[] = { level };
            level = writer.addArray(inner);
        }
        return writer.take(level);
    };
    ASSERT_TRUE(PropertyList::decode(nested(200)));
    const std::string deep = nested(300);
    // Ten thousand references to one text of 100 KB: a file of 120 KB that would unpack to a gigabyte.
    const std::string large(100000, 'x');
    // The text is added once per call and every item refers to that one object. Ten copies read,
    // but 10000 × 100000 bytes would unpack to a gigabyte and must be refused.
    auto manyCopies = [&](int copies) {
        const std::vector<BinaryPropertyListWriter::Reference> items(copies, writer.addText(large));
        return writer.take(writer.addArray(items));
    };
    ASSERT_TRUE(PropertyList::decode(manyCopies(10)));
    const std::string expanding = manyCopies(10000);

    for (const auto& [name, bytes] : { std::pair { "nul key", nulKeyList }, { "self-holding array", cycle }, { "300 levels", deep }, { "expanding", expanding } })
        EXPECT_FALSE(PropertyList::decode(bytes)) << name;

    // Every prefix and thousands of flipped bytes of a valid list never crash, and what reads is a value.
    const auto valid = *PropertyList::encodeBinary(Value(Dictionary { { "k", Array { 1, "two", 3.5, Data { 4 } } }, { "date", Date { 0 } } }));
    // The binary trailer sits at the end of the file, so every shorter prefix loses it and must
    // read as nothing.
    for (std::size_t length = 0; length < valid.size(); ++length)
        EXPECT_FALSE(PropertyList::decode(std::string_view(valid).substr(0, length))) << "truncated to " << length;
    // A fixed seed makes any failing flip repeat on the next run.
    std::mt19937 random(7);
    for (int round = 0; round < 5000; ++round) {
        std::string bytes = valid;
        // Each round changes one to four bytes. Offsets start at 8, which leaves the "bplist00"
        // header intact so the damage reaches the body rather than being refused at the header.
        for (int flips = 1 + round % 4; flips > 0; --flips)
            bytes[8 + random() % (bytes.size() - 8)] = static_cast<char>(random());
        // Damage may still decode, but what reads must survive its own re-encoding unchanged.
        if (auto value = PropertyList::decode(bytes)) {
            EXPECT_EQ(PropertyList::decode(*PropertyList::encodeBinary(*value)), value);
        }
    }
}

}
