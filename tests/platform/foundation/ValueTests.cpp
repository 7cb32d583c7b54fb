/*
 * Tests the foundation Value variant and its helpers. Covered are its text form from describe, the
 * free and member functions that turn text into numbers, the typed as* getters, subscripts that
 * yield absent rather than failing, key order and duplicate handling in Dictionary, independence
 * of copies after mutation, and equality. Two empty states run through every test: absent, which
 * is a default Value(), and an explicit Value::null(). They differ in equality, in subscripts and
 * in describe's output inside containers.
 */
#include "platform/foundation/Value.h"
#include "platform/foundation/JsonReader.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace foundation;

namespace {

// Six keys, one of them holding an explicit null; the size assertion at 444 and the null checks
// depend on this shape.
Value sampleRow()
{
    return Value(Dictionary {
        { "id", 123 },
        { "title", "标题" },
        { "flag", false },
        { "price", "12.5" },
        { "tags", Value(Array { "a", 2, 1.5 }) },
        { "none", nullptr },
    });
}

} // namespace

// Absent and null both print "(null)" at top level, but a null inside an array prints "<null>".
// Reals use the shortest exact form: 1e16 prints in full while 1e17 and 0.00001 switch to
// exponents. Data prints as hex in groups of four bytes. Dictionary keys print sorted, text with a
// space is quoted, and nesting indents four spaces per level.
TEST(ValueTests, DescribeMatchesFormatSpecifier)
{
    const struct {
        Value value;
        const char* expected;
    } cases[] = {
        { Value(), "(null)" },
        { Value::null(), "(null)" },
        { Value(42), "42" },
        { Value(-3), "-3" },
        { Value(INT64_MIN), "-9223372036854775808" },
        { Value(1.5), "1.5" },
        { Value(0.1), "0.1" },
        { Value(3.0), "3" },
        { Value(-2.25), "-2.25" },
        { Value(1e20), "1e+20" },
        { Value(1e16), "10000000000000000" },
        { Value(1e17), "1e+17" },
        { Value(0.0001), "0.0001" },
        { Value(0.00001), "1e-05" },
        { Value(1.0 / 3), "0.3333333333333333" },
        { Value(123456.789), "123456.789" },
        { Value(true), "1" },
        { Value(false), "0" },
        { Value("中文 text"), "中文 text" },
        { Value(""), "" },
        { Value(Data { 0x48, 0x65, 0x6c, 0x6c, 0x6f }), "<48656c6c 6f>" },
        { Value(Date { 1367843400 }), "2013-05-06 12:30:00 +0000" },
        { Value(Array {}), "(\n)" },
        { Value(Array { "a", 1 }), "(\n    a,\n    1\n)" },
        { Value(Array { "a b", Value::null() }), "(\n    \"a b\",\n    <null>\n)" },
        { Value(Dictionary { { "k", "v" }, { "a", 2 } }), "{\n    a = 2;\n    k = v;\n}" },
        { Value(Dictionary { { "list", Value(Array { 1 }) } }), "{\n    list =     (\n        1\n    );\n}" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(c.value), c.expected) << c.expected;
}

// Whitespace is skipped and a sign must touch the digits, so "- 8" gives 0. Reading stops at the
// first non-digit, so "3.9" gives 3. Results clamp: "2147483648" gives INT_MAX as an int but its
// own value as a long long.
TEST(ValueTests, IntValueReadsLeadingNumberAndSaturates)
{
    const struct {
        const char* text;
        int expected;
        std::int64_t expectedLong;
    } cases[] = {
        { "", 0, 0 },
        { "abc", 0, 0 },
        { "12abc", 12, 12 },
        { "  \t\n 42", 42, 42 },
        { "-17", -17, -17 },
        { "+8", 8, 8 },
        { "- 8", 0, 0 },
        { "3.9", 3, 3 },
        { "007", 7, 7 },
        { "2147483647", INT_MAX, INT_MAX },
        { "2147483648", INT_MAX, 2147483648LL },
        { "-2147483648", INT_MIN, INT_MIN },
        { "-2147483649", INT_MIN, -2147483649LL },
        { "99999999999999999999999", INT_MAX, INT64_MAX },
        { "-9223372036854775808", INT_MIN, INT64_MIN },
        { "-99999999999999999999999", INT_MIN, INT64_MIN },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(intValue(c.text), c.expected) << c.text;
        EXPECT_EQ(longLongValue(c.text), c.expectedLong) << c.text;
        EXPECT_EQ(Value(c.text).intValue(), c.expected) << c.text;
    }
}

// Parsing stops at the first character that cannot extend the number. A bare "1e" reads as 1, a
// lone "-" or "." gives 0, and an exponent too large to hold gives infinity rather than a clamped
// value.
TEST(ValueTests, DoubleValueReadsLeadingNumber)
{
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        { "", 0 },
        { "x1", 0 },
        { " 3.5x", 3.5 },
        { "-0.25", -0.25 },
        { "+2", 2 },
        { ".5", 0.5 },
        { "5.", 5 },
        { "1e3", 1000 },
        { "1e", 1 },
        { "2E-2kg", 0.02 },
        { "12.5", 12.5 },
        { "-", 0 },
        { ".", 0 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(doubleValue(c.text), c.expected) << c.text;
    EXPECT_TRUE(std::isinf(doubleValue("1e999")));
}

// YES, yes and true count as true. Otherwise the leading integer decides: "  007" and "-5" are
// true, while "000", "x" and the empty text are false.
TEST(ValueTests, BoolValueFollowsTextRules)
{
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        { "", false }, { "0", false }, { "1", true }, { "YES", true }, { "yes", true }, { "true", true },
        { "no", false }, { "  007", true }, { "-5", true }, { "000", false }, { "x", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(boolValue(c.text), c.expected) << c.text;
}

// The as* getters return nullopt on a type mismatch, except that integers and reals answer for
// each other. Reals truncate toward zero and saturate, so -2.9 gives -2 and 1e300 gives INT64_MAX.
// The *Value conversions never fail: they parse text, turn bools into 1 or 0, clamp 1e12 to
// INT_MAX and give 0 or false for missing and null.
TEST(ValueTests, TypedGettersAnswerOnlyForFittingTypes)
{
    const Value row = sampleRow();
    EXPECT_TRUE(row.isDictionary());
    EXPECT_EQ(row["id"].asInteger(), 123);
    EXPECT_EQ(row["id"].asReal(), 123.0);
    EXPECT_EQ(row["id"].asText(), std::nullopt);
    EXPECT_EQ(row["title"].asText(), "标题");
    EXPECT_EQ(row["title"].asInteger(), std::nullopt);
    EXPECT_EQ(row["flag"].asBool(), false);
    EXPECT_TRUE(row["none"].isNull());
    EXPECT_FALSE(row["none"].isAbsent());
    EXPECT_EQ(Value(2.9).asInteger(), 2);
    EXPECT_EQ(Value(-2.9).asInteger(), -2);
    EXPECT_EQ(Value(1e300).asInteger(), INT64_MAX);
    EXPECT_EQ(row["price"].textOr("-"), "12.5");
    EXPECT_EQ(row["id"].textOr("-"), "-");

    // Conversions as NSString and NSNumber answer them.
    EXPECT_DOUBLE_EQ(row["price"].doubleValue(), 12.5);
    EXPECT_EQ(row["price"].intValue(), 12);
    EXPECT_EQ(row["id"].intValue(), 123);
    EXPECT_EQ(Value(true).intValue(), 1);
    EXPECT_EQ(Value(1e12).intValue(), INT_MAX);
    EXPECT_EQ(Value("9000000000").integerValue(), 9000000000LL);
    EXPECT_TRUE(Value("YES").boolValue());
    EXPECT_FALSE(row["missing"].boolValue());
    EXPECT_EQ(row["none"].intValue(), 0);
}

// Subscripts chain through missing keys, scalars and out-of-range indexes, including -1, and yield
// absent each time. size is 0 for a scalar.
TEST(ValueTests, SubscriptsGiveAbsentForMissingOrWrongType)
{
    const Value row = sampleRow();
    EXPECT_TRUE(row["missing"].isAbsent());
    EXPECT_TRUE(row["title"]["x"].isAbsent());
    EXPECT_TRUE(row["missing"]["deeper"][3].isAbsent());
    EXPECT_TRUE(row[0].isAbsent());
    EXPECT_EQ(row["tags"][0], Value("a"));
    EXPECT_EQ(row["tags"][std::size_t { 2 }], Value(1.5));
    EXPECT_TRUE(row["tags"][3].isAbsent());
    EXPECT_TRUE(row["tags"][-1].isAbsent());
    EXPECT_EQ(row["tags"].size(), 3u);
    EXPECT_EQ(row.size(), 6u);
    EXPECT_EQ(Value("text").size(), 0u);
    EXPECT_TRUE(row.contains("none"));
    EXPECT_FALSE(row.contains("nothing"));
    EXPECT_EQ(describe(row["missing"]), "(null)");
}

// fromEntries keeps the last value for a repeated key, so "a" given 2 and then 4 ends as 4.
// Iteration is in key order.
TEST(ValueTests, DictionaryKeepsSortedKeysAndLastDuplicateWins)
{
    const Dictionary dictionary = Dictionary::fromEntries({ { "b", 1 }, { "a", 2 }, { "c", 3 }, { "a", 4 }, { "b", 5 } });
    std::vector<std::string> keys;
    for (const auto& [key, value] : dictionary)
        keys.push_back(key + "=" + describe(value));
    EXPECT_EQ(keys, (std::vector<std::string> { "a=4", "b=5", "c=3" }));

    Dictionary edited = dictionary;
    // A new key takes its sorted place, with "aa" between "a" and "c", while an existing key is
    // replaced in place; remove reports whether the key was present.
    edited.set("aa", "x");
    edited.set("c", "y");
    EXPECT_TRUE(edited.remove("b"));
    EXPECT_FALSE(edited.remove("zz"));
    keys.clear();
    for (const auto& [key, value] : edited)
        keys.push_back(key + "=" + describe(value));
    EXPECT_EQ(keys, (std::vector<std::string> { "a=4", "aa=x", "c=y" }));
}

// Changes made through a copy, whether by set, remove or append, never show in the original.
TEST(ValueTests, CopiesAreIndependentAfterMutation)
{
    Value original = sampleRow();
    Value copy = original;
    copy.set("title", "changed");
    copy.set("added", 1);
    copy.mutableDictionary().remove("id");
    EXPECT_EQ(original["title"], Value("标题"));
    EXPECT_EQ(original["id"], Value(123));
    EXPECT_TRUE(original["added"].isAbsent());
    EXPECT_EQ(copy["title"], Value("changed"));
    EXPECT_TRUE(copy["id"].isAbsent());

    Value list = Value(Array { 1 });
    Value listCopy = list;
    listCopy.append(2);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(listCopy, Value(Array { 1, 2 }));

    // Appending to an absent value turns it into an array, and setting a key on a null turns it
    // into a dictionary.
    Value built;
    built.append("first");
    EXPECT_TRUE(built.isArray());
    Value fromNull = Value::null();
    fromNull.set("k", "v");
    EXPECT_EQ(fromNull["k"], Value("v"));
}

// Row 0 is changed through a copy and row 1 in place through mutableArray, and neither change
// reaches the other rows. The last check shows that equality ignores the order in which keys were
// given.
TEST(ValueTests, RowsReadTogetherChangeApart)
{
    // The rows of one reply hold their keys in one shared list; a change to one row's keys leaves the others be.
    auto reply = JsonReader::parse(R"([{"id":1,"title":"a"},{"id":2,"title":"b"},{"id":3,"title":"c"}])");
    ASSERT_TRUE(reply);
    Value first = (*reply)[0];
    first.set("added", true);
    first.mutableDictionary().remove("title");
    Dictionary& second = reply->mutableArray()[1].mutableDictionary();
    second.set("aa", 0);
    second.set("title", "changed");
    EXPECT_EQ(describe(first), "{\n    added = 1;\n    id = 1;\n}");
    EXPECT_EQ(describe((*reply)[0]), "{\n    id = 1;\n    title = a;\n}");
    EXPECT_EQ(describe((*reply)[1]), "{\n    aa = 0;\n    id = 2;\n    title = changed;\n}");
    EXPECT_EQ(describe((*reply)[2]), "{\n    id = 3;\n    title = c;\n}");
    EXPECT_EQ((*reply)[2], Value(Dictionary { { "title", "c" }, { "id", 3 } }));
}

// Integers, reals and bools compare by numeric value. INT64_MAX differs from the real literal
// because that literal rounds to 2^63 as a double. Absent and null are unequal, and a date never
// equals a number. Each case is checked in both directions to confirm symmetry.
TEST(ValueTests, EqualityComparesNumbersByValueAndOtherwiseByTypeAndContents)
{
    const struct {
        Value a;
        Value b;
        bool equal;
    } cases[] = {
        { Value(1), Value(1.0), true },
        { Value(1), Value(true), true },
        { Value(0), Value(false), true },
        { Value(1), Value(1.5), false },
        { Value(INT64_MAX), Value(9223372036854775807.0), false },
        { Value(1), Value("1"), false },
        { Value(), Value::null(), false },
        { Value(), Value(), true },
        { Value::null(), Value::null(), true },
        { Value("a"), Value("a"), true },
        { Value("a"), Value("b"), false },
        { Value(Data { 1, 2 }), Value(Data { 1, 2 }), true },
        { Value(Data { 1, 2 }), Value(Data { 1 }), false },
        { Value(Date { 5 }), Value(Date { 5 }), true },
        { Value(Date { 5 }), Value(5), false },
        { Value(Array { 1, "x" }), Value(Array { 1.0, "x" }), true },
        { Value(Array { 1, "x" }), Value(Array { "x", 1 }), false },
        { sampleRow(), sampleRow(), true },
        { Value(Dictionary { { "a", 1 } }), Value(Dictionary { { "a", 2 } }), false },
        { Value(Dictionary { { "a", 1 } }), Value(Dictionary { { "b", 1 } }), false },
        { Value(Array {}), Value(Dictionary {}), false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << describe(c.a) << " vs " << describe(c.b);
        EXPECT_EQ(c.b == c.a, c.equal) << describe(c.b) << " vs " << describe(c.a);
    }
}
