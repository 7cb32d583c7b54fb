/*
 * Exercises the JSON reader and writer: text or Data is parsed into Value trees, numbers keep an
 * integer or real kind, and malformed or too-deep input is refused as a whole. Values are written
 * back in compact, spaced or pretty style. The helper typeName turns a ValueType into a fixed word
 * so table-driven cases can compare kinds as strings. The helper nested builds the deep inputs
 * used against the depth limit. Several tests check that values taken out of a parsed reply stay
 * valid and editable after the reply is destroyed, including on a background thread.
 */
#include "platform/foundation/JsonReader.h"
#include "platform/foundation/JsonWriter.h"
#include "platform/foundation/Thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>

using namespace foundation;

namespace {

// Maps every listed ValueType to a lowercase word; any type not listed falls through to "?", which
// makes a case table fail visibly rather than match by accident.
std::string typeName(const Value& value)
{
    switch (value.type()) {
    case ValueType::Absent: return "absent";
    case ValueType::Null: return "null";
    case ValueType::Bool: return "bool";
    case ValueType::Integer: return "integer";
    case ValueType::Real: return "real";
    case ValueType::Text: return "text";
    case ValueType::Data: return "data";
    case ValueType::Date: return "date";
    case ValueType::Array: return "array";
    case ValueType::Dictionary: return "dictionary";
    }
    return "?";
}

// `depth` arrays or objects, one inside the other, around `inner`.
std::string nested(std::size_t depth, bool objects, const std::string& inner = "1")
{
    // Example: nested(2, false) yields [[1]], nested(2, true) yields {"a":{"a":1}}, and a depth of
    // 0 yields just inner.
    std::string json;
    for (std::size_t i = 0; i < depth; ++i)
        json += objects ? "{\"a\":" : "[";
    json += inner;
    for (std::size_t i = 0; i < depth; ++i)
        json += objects ? "}" : "]";
    return json;
}

} // namespace

TEST(JsonTests, ReadsReplyIntoValues)
{
    // The key "Table" appears twice, and the first assertion shows the later occurrence replaces
    // the earlier array, so a duplicate key keeps its last value.
    const auto reply = JsonReader::parse(R"({"Table":[{"id":123,"title":"中文\u6807\n","flag":true,"none":null,
        "price":"12.5","rate":1.5,"neg":-7}],"Table1":[{"pagecount":5}],"Table":"duplicate wins"})");
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["Table"], Value("duplicate wins"));
    EXPECT_EQ((*reply)["Table1"][0]["pagecount"], Value(5));

    const auto list = JsonReader::parse(R"({"Table":[{"id":123,"title":"中文\u6807\n","flag":true,"none":null,
        "price":"12.5","rate":1.5,"neg":-7,"nested":{"b":[],"a":{}}}]})");
    ASSERT_TRUE(list);
    const Value& row = (*list)["Table"][0];
    // Quoted "12.5" stays text and is not turned into a number, -7 stays an integer, and the empty
    // array and object inside "nested" survive as empty containers.
    EXPECT_EQ(row, Value(Dictionary {
                       { "id", 123 },
                       { "title", "中文标\n" },
                       { "flag", true },
                       { "none", nullptr },
                       { "price", "12.5" },
                       { "rate", 1.5 },
                       { "neg", -7 },
                       { "nested", Value(Dictionary { { "b", Value(Array {}) }, { "a", Value(Dictionary {}) } }) },
                   }));
    EXPECT_TRUE(row["none"].isNull());
    EXPECT_TRUE(row["flag"].isBool());
    // describe prints booleans as 1 or 0 and null as (null), not as JSON literals.
    EXPECT_EQ(describe(row["flag"]), "1");
    EXPECT_EQ(describe(row["none"]), "(null)");
}

TEST(JsonTests, NumbersKeepTheirKind)
{
    // Each case parses a one-element array and checks the element's kind and described text.
    // Integers inside the signed 64-bit range stay Integer, both extremes included; one past the
    // maximum becomes Real and is described with 17 significant digits. Any number with a fraction
    // or exponent is Real even when it is whole, so [1.0] is real yet described as "1", while -0
    // stays integer 0.
    const struct {
        const char* json;
        const char* type;
        const char* description;
    } cases[] = {
        { "[0]", "integer", "0" },
        { "[-0]", "integer", "0" },
        { "[42]", "integer", "42" },
        { "[9223372036854775807]", "integer", "9223372036854775807" },
        { "[-9223372036854775808]", "integer", "-9223372036854775808" },
        { "[9223372036854775808]", "real", "9.223372036854776e+18" },
        { "[18446744073709551615]", "real", "1.8446744073709552e+19" },
        { "[18446744073709551616]", "real", "1.8446744073709552e+19" },
        { "[-123456789012345678901234]", "real", "-1.2345678901234569e+23" },
        { "[1.0]", "real", "1" },
        { "[1.5e3]", "real", "1500" },
        { "[0.1]", "real", "0.1" },
        { "[1E-7]", "real", "1e-07" },
        { "[true]", "bool", "1" },
        { "[false]", "bool", "0" },
        { "[null]", "null", "(null)" },
        { "[\"7\"]", "text", "7" },
    };
    for (const auto& c : cases) {
        const auto value = JsonReader::parse(c.json);
        ASSERT_TRUE(value) << c.json;
        EXPECT_EQ(typeName((*value)[0]), c.type) << c.json;
        EXPECT_EQ(describe((*value)[0]), c.description) << c.json;
    }
}

TEST(JsonTests, RefusesInvalidInputWhole)
{
    // Every entry must fail in both modes, so one error anywhere rejects the whole text instead of
    // yielding a partial value. Allowing fragments only admits top-level scalars and never loosens
    // the syntax, so "nul" still fails.
    for (const char* json : {
             "", "   ", "[1,]", "{\"a\":}", "{\"a\":1,}", "[1] x", "{}{}", "[1", "{\"a\":1", "{a:1}", "['a']",
             "[01]", "[1.]", "[.5]", "[+1]", "[NaN]", "[1e400]", "[\"\\ud800\"]", "[\"\\x\"]", "[\"a\nb\"]",
             "[\"\xff\"]", "[\"\xe4\xb8\"]", "[tru]", "nul",
             // the slower path for huge integers validates as strictly
             "[18446744073709551616, 01]", "[18446744073709551616] x", "[18446744073709551616, \"\xff\"]",
             "[18446744073709551616,]", "{\"a\":18446744073709551616 \"b\":1}", "[18446744073709551616",
         }) {
        EXPECT_FALSE(JsonReader::parse(json)) << json;
        EXPECT_FALSE(JsonReader::parse(json, JsonReader::Fragments::Allowed)) << json;
    }
}

TEST(JsonTests, DeepNestingIsRefusedNotAStackOverflow)
{
    // A huge integer sends the reader down its slower path, where deep nesting once overflowed the stack.
    for (const std::string first : { "1", "18446744073709551616" }) {
        for (bool objects : { false, true }) {
            SCOPED_TRACE(first + (objects ? " before objects" : " before arrays"));
            // 200 levels after the first element must parse, and 200000 must be refused cleanly.
            // This holds for a small and a huge first integer, and for arrays and for objects.
            EXPECT_TRUE(JsonReader::parse("[" + first + "," + nested(200, objects) + "]"));
            EXPECT_FALSE(JsonReader::parse("[" + first + "," + nested(200000, objects) + "]"));
        }
    }
    for (bool objects : { false, true }) {
        // The limit is inclusive: exactly maximumDepth levels parse and one more fails.
        EXPECT_TRUE(JsonReader::parse(nested(JsonReader::maximumDepth, objects)));
        EXPECT_FALSE(JsonReader::parse(nested(JsonReader::maximumDepth + 1, objects)));
        // The inner [..] adds one level of its own, so maximumDepth - 1 wrappers around it reach
        // the limit and pass, while maximumDepth wrappers exceed it.
        EXPECT_TRUE(JsonReader::parse(nested(JsonReader::maximumDepth - 1, objects, "[18446744073709551616]")));
        EXPECT_FALSE(JsonReader::parse(nested(JsonReader::maximumDepth, objects, "[18446744073709551616]")));
    }
}

TEST(JsonTests, DeepestRepliesAreReadOnABackgroundThread)
{
    // Replies are read on background threads, whose stacks are smaller than the main thread's may grow; a reply the
    // reader accepts must also survive what is done with it there.
    std::promise<std::vector<std::string>> done;
    auto answers = done.get_future();
    // The promise is fulfilled from the detached thread and the future is awaited with a timeout,
    // so a hang in the worker fails the test instead of blocking it.
    Thread::detach([&done] {
        std::vector<std::string> read;
        // Refused depths are skipped, so the expected answer requires 1010 and 1024 to be refused.
        // The copy, toJson and describe each walk the whole tree, so an accepted depth the
        // thread's stack cannot handle would crash here. An empty write would show up as "
        // unwritten".
        for (std::size_t depth : { std::size_t(200), JsonReader::maximumDepth, std::size_t(1010), std::size_t(1024) }) {
            for (bool objects : { false, true }) {
                auto value = JsonReader::parse(nested(depth, objects));
                if (!value)
                    continue;
                const auto copy = *value;
                const bool writes = !toJson(copy).empty() && !describe(copy).empty();
                read.push_back(std::to_string(depth) + (objects ? " objects" : " arrays") + (writes ? "" : " unwritten"));
            }
        }
        done.set_value(std::move(read));
    });
    ASSERT_EQ(answers.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const auto limit = std::to_string(JsonReader::maximumDepth);
    EXPECT_EQ(answers.get(), (std::vector<std::string> { "200 arrays", "200 objects", limit + " arrays", limit + " objects" }));
}

TEST(JsonTests, TopLevelScalarsNeedFragmentsAllowed)
{
    const struct {
        const char* json;
        Value expected;
    } cases[] = {
        { "\"text\"", Value("text") },
        { " 12 ", Value(12) },
        { "null", Value::null() },
        { "true", Value(true) },
        { "18446744073709551616", Value(18446744073709551616.0) },
    };
    // Each scalar is refused by default and accepted with Fragments::Allowed, and it must keep its
    // exact type. The spaces around 12 are ignored, and the huge integer becomes a Real equal to
    // the double.
    for (const auto& c : cases) {
        EXPECT_FALSE(JsonReader::parse(c.json)) << c.json;
        const auto value = JsonReader::parse(c.json, JsonReader::Fragments::Allowed);
        ASSERT_TRUE(value) << c.json;
        EXPECT_EQ(*value, c.expected) << c.json;
        EXPECT_EQ(value->type(), c.expected.type()) << c.json;
    }
}

TEST(JsonTests, SkipsByteOrderMarkAndReadsData)
{
    // A leading byte order mark is skipped before the object, and the same kind of text given as
    // Data parses like the string form.
    const auto withMark = JsonReader::parse("\xEF\xBB\xBF{\"a\":[1]}");
    ASSERT_TRUE(withMark);
    EXPECT_EQ((*withMark)["a"][0], Value(1));
    const std::string text = "[\"x\"]";
    const auto fromData = JsonReader::parse(Data(text.begin(), text.end()));
    ASSERT_TRUE(fromData);
    EXPECT_EQ(*fromData, Value(Array { "x" }));
}

TEST(JsonTests, TextWithRoomBehindItReadsAsACopyDoes)
{
    // A string with spare capacity is read where it is; the text itself must not read differently.
    for (const char* json : { "{\"a\":[1,\"x\"]}", "\xEF\xBB\xBF[true]", "[18446744073709551616,{\"b\":null}]", "[1] x", "[1",
             "{\"a\":18446744073709551616 \"b\":1}", "" }) {
        // reserve leaves spare capacity after the text. The parse of roomy, of a Data copy and of
        // an exact string_view must agree, the failing and empty inputs included, so the reader
        // must never look past the text's end into that capacity.
        std::string roomy = json;
        roomy.reserve(roomy.size() + 100);
        const Data data(roomy.begin(), roomy.end());
        const auto copied = JsonReader::parse(std::string_view(json));
        EXPECT_EQ(JsonReader::parse(roomy), copied) << json;
        EXPECT_EQ(JsonReader::parse(data), copied) << json;
    }
}

TEST(JsonTests, RowsReadTogetherStandAlone)
{
    // Rows are made in blocks with their neighbours; each must still read, change and live as a value of its own.
    std::string json = "[";
    // Builds 130 rows in three shapes: id first, title first, and a third shape that repeats id
    // with a later value and adds a nested object. The duplicate id keeps its later value,
    // matching expected(i).
    for (int i = 0; i < 130; ++i) {
        json += i % 3 == 0 ? "{\"id\":" + std::to_string(i) + ",\"title\":\"t" + std::to_string(i) + "\"}"
            : i % 3 == 1 ? "{\"title\":\"t" + std::to_string(i) + "\",\"id\":" + std::to_string(i) + "}"
                         : "{\"id\":0,\"title\":\"t" + std::to_string(i) + "\",\"id\":" + std::to_string(i) + ",\"more\":{\"n\":[" + std::to_string(i) + "]}}";
        // After the last row, 7 and {} are appended, so the array holds 132 elements.
        json += i + 1 < 130 ? "," : ",7,{}]";
    }
    auto expected = [](int i) {
        Dictionary row { { "id", i }, { "title", "t" + std::to_string(i) } };
        if (i % 3 == 2)
            row.set("more", Dictionary { { "n", Array { i } } });
        return Value(row);
    };
    std::vector<Value> kept;
    {
        auto reply = JsonReader::parse(json);
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->size(), 132u);
        for (int i = 0; i < 130; ++i)
            EXPECT_EQ((*reply)[i], expected(i)) << i;
        EXPECT_EQ((*reply)[130], Value(7));
        EXPECT_EQ((*reply)[131], Value(Dictionary {}));
        // Copies from the start, middle and end of the reply are kept, and the reply itself goes
        // out of scope at the closing brace.
        for (int i : { 0, 63, 64, 129 })
            kept.push_back((*reply)[i]);
    }
    // Editing one kept copy must not leak into another or depend on the destroyed reply; each copy
    // is then compared with a freshly built value.
    kept[1].set("title", "changed");
    kept[2].mutableDictionary().remove("id");
    EXPECT_EQ(kept[0], expected(0));
    EXPECT_EQ(kept[1], Value(Dictionary { { "id", 63 }, { "title", "changed" } }));
    EXPECT_EQ(kept[2], Value(Dictionary { { "title", "t64" } }));
    EXPECT_EQ(kept[3], expected(129));
}

TEST(JsonTests, LongTextsOfRowsOutliveTheReplyInEveryCopy)
{
    // A row's longer texts are kept with its block rather than each on its own.
    const std::string longText = "http://www.example.com/upload/images/2013/05/1/a.jpg";
    Value copied;
    Value row;
    {
        // The second row's short text sits beside the first row's long one. Calling textPointer
        // twice returns the same address, so the long text is spelled out once and then reused.
        auto reply = JsonReader::parse("[{\"imageurl\":\"" + longText + "\",\"title\":\"short\"},{\"imageurl\":\"x\"}]");
        ASSERT_TRUE(reply);
        const Value& text = (*reply)[0]["imageurl"];
        ASSERT_TRUE(text.isText());
        const std::string* spelled = text.textPointer();
        ASSERT_TRUE(spelled);
        EXPECT_EQ(*spelled, longText);
        EXPECT_EQ(text.textPointer(), spelled) << "spelled out once";
        EXPECT_EQ(text, Value(longText));
        EXPECT_EQ(describe(text), longText);
        EXPECT_EQ(toJson(text, JsonStyle::Compact), toJson(Value(longText), JsonStyle::Compact));
        // copied and row are assigned inside the scope and checked after the reply is destroyed.
        // row is then edited to show it still owns its long text.
        copied = text;
        row = (*reply)[0];
    }
    EXPECT_EQ(copied, Value(longText));
    EXPECT_EQ(row["imageurl"].textView(), std::optional<std::string_view>(longText));
    row.set("title", "changed");
    EXPECT_EQ(row, Value(Dictionary { { "imageurl", longText }, { "title", "changed" } }));
}

TEST(JsonTests, WritesJsonInEachStyle)
{
    const Value value(Dictionary {
        { "text", "a\"b\\c\n\t\x01/中" },
        { "list", Value(Array { 1, 2.5, true, nullptr, Value() }) },
        { "empty", Value(Array {}) },
        { "data", Value(Data { 'h', 'i' }) },
        { "date", Value(Date { 1367843400 }) },
        { "nested", Value(Dictionary { { "k", -3 } }) },
    });
    EXPECT_EQ(toJson(value),
        R"({"data":"aGk=","date":"2013-05-06T12:30:00Z","empty":[],"list":[1,2.5,true,null,null],)"
        R"("nested":{"k":-3},"text":"a\"b\\c\n\t\u0001/中"})");
    EXPECT_EQ(toJson(Value(Dictionary { { "a", Value(Array { 1, 2 }) }, { "b", "x" } }), JsonStyle::Spaced),
        R"({"a": [1, 2], "b": "x"})");
    EXPECT_EQ(toJson(Value(Dictionary { { "a", Value(Array { 1 }) }, { "b", Value(Dictionary {}) } }), JsonStyle::Pretty),
        "{\n  \"a\": [\n    1\n  ],\n  \"b\": {}\n}");

    // NaN is written as null because JSON has no NaN. A fractional Date gains a milliseconds part.
    // Invalid UTF-8 is written as replacement characters instead of being passed through.
    const struct {
        Value value;
        const char* json;
    } scalars[] = {
        { Value(0.1), "0.1" },
        { Value(1e20), "1e+20" },
        { Value(INT64_MIN), "-9223372036854775808" },
        { Value(std::nan("")), "null" },
        { Value(Date { 0.25 }), "\"1970-01-01T00:00:00.250Z\"" },
        { Value("bad\xff\xe4\xb8"), "\"bad\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"" },
        { Value("\xed\xa0\x80"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"" },
    };
    for (const auto& c : scalars)
        EXPECT_EQ(toJson(c.value), c.json);
}

TEST(JsonTests, WrittenJsonReadsBackEqual)
{
    const Value value(Dictionary {
        { "Table", Value(Array { Value(Dictionary { { "id", 1 }, { "title", "标题 \"q\"\n" }, { "price", 12.5 } }) }) },
        { "flag", false },
        { "none", nullptr },
        { "control", "\x1f\x7f" },
    });
    // Each style's output must parse back to an equal Value, the control characters included. The
    // integer id must come back as Integer rather than Real.
    for (JsonStyle style : { JsonStyle::Compact, JsonStyle::Spaced, JsonStyle::Pretty }) {
        const auto back = JsonReader::parse(toJson(value, style));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, value);
        EXPECT_TRUE((*back)["Table"][0]["id"].isInteger());
    }
}
