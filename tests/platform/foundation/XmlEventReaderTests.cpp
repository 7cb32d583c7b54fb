/*
 * Tests the event-driven XML reader. A recording delegate turns every callback into one line of
 * text, and parse() runs a fresh reader over a string and returns those lines along with the
 * result. The cases cover how text is split around entity references, decoding of a declared
 * legacy encoding, the events delivered before an error, refusal of external entities, aborting
 * from a callback and reusing the reader, reading files and folders, and parsing on several
 * threads at once.
 */
#include "platform/foundation/XmlEventReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace foundation;

namespace {

// Records every event as one line of text.
class RecordingDelegate : public XmlEventDelegate {
public:
    std::vector<std::string> events;
    // When a start tag with this name arrives, the delegate aborts the parse from inside the
    // callback.
    std::string abortAtElement;

    // Attributes are appended in the order the reader delivers them, which the test at 601 shows
    // to be document order.
    void didStartElement(XmlEventReader& reader, const std::string& name, const XmlAttributes& attributes) override
    {
        std::string line = "start " + name;
        for (const auto& [key, value] : attributes.items)
            line += " " + key + "=" + value;
        events.push_back(line);
        if (name == abortAtElement)
            reader.abortParsing();
    }
    void foundCharacters(XmlEventReader&, std::string_view text) override { events.push_back("text " + std::string(text)); }
    void foundCDATA(XmlEventReader&, std::string_view text) override { events.push_back("cdata " + std::string(text)); }
    void didEndElement(XmlEventReader&, const std::string& name) override { events.push_back("end " + name); }
    void parseErrorOccurred(XmlEventReader&, const XmlParseError& error) override
    {
        // Only the line is recorded, so the expectations pin down where an error is detected, not
        // its wording.
        events.push_back("error line " + std::to_string(error.line));
    }
};

using Events = std::vector<std::string>;

// A new delegate and reader on each call keeps calls independent, which the threaded test at 713
// relies on.
Events parse(std::string_view xml, XmlParseResult* result = nullptr)
{
    RecordingDelegate delegate;
    XmlEventReader reader(delegate);
    auto outcome = reader.parseMemory(xml);
    if (result)
        *result = outcome;
    return delegate.events;
}

} // namespace

// Text arrives in pieces split at every entity or character reference, so "a&amp;b" gives "a", "&"
// and "b". Attribute values arrive fully decoded. CDATA arrives unescaped. Prefixed names are kept
// whole and xmlns appears as an attribute. A GB2312 document arrives as UTF-8. Comments and
// processing instructions produce no events.
TEST(XmlEventReaderTests, DeliversEventsWithTextInParserPieces)
{
    const struct {
        const char* xml;
        Events expected;
    } cases[] = {
        { "<r>a&amp;b</r>", { "start r", "text a", "text &", "text b", "end r" } },
        { "<r>&lt;&#20013;&#x6587;</r>", { "start r", "text <", "text 中", "text 文", "end r" } },
        { "<r k=\"x&amp;y\" a='1' z=\"&#20013;&lt;\"/>", { "start r k=x&y a=1 z=中<", "end r" } },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n  <item>中文</item>\n</r>",
            { "start r", "text \n  ", "start item", "text 中文", "end item", "text \n", "end r" } },
        { "<r><![CDATA[<b>&amp;</b>]]></r>", { "start r", "cdata <b>&amp;</b>", "end r" } },
        { "<r xmlns:p=\"urn:x\"><p:item p:k=\"v\"/></r>", { "start r xmlns:p=urn:x", "start p:item p:k=v", "end p:item", "end r" } },
        { "<?xml version=\"1.0\" encoding=\"GB2312\"?><r>\xd6\xd0\xce\xc4</r>", { "start r", "text 中文", "end r" } },
        { "<r><!-- note --><?pi data?></r>", { "start r", "end r" } },
    };
    for (const auto& c : cases) {
        XmlParseResult result;
        EXPECT_EQ(parse(c.xml, &result), c.expected) << c.xml;
        EXPECT_TRUE(result.succeeded()) << c.xml << ": " << (result.error ? result.error->message : "");
    }
}

TEST(XmlEventReaderTests, MalformedDocumentDeliversWhatCameBeforeThenTheError)
{
    const struct {
        const char* xml;
        Events expected;
    } cases[] = {
        { "<r>\n<a>1</a>\n<b>2</r>", { "start r", "text \n", "start a", "text 1", "end a", "text \n", "start b", "text 2", "error line 3" } },
        { "<r>a &undefined; b</r>", { "start r", "text a ", "error line 1" } },
        { "<r>x</r><second/>", { "start r", "text x", "end r", "error line 1" } },
        { "<r a=\"1\" a=\"2\"/>", { "error line 1" } },
        { "", { "error line 1" } },
        { "<r>\xff</r>", { "start r", "error line 1" } },
    };
    for (const auto& c : cases) {
        XmlParseResult result;
        EXPECT_EQ(parse(c.xml, &result), c.expected) << c.xml;
        ASSERT_FALSE(result.succeeded()) << c.xml;
        EXPECT_FALSE(result.error->message.empty());
    }
}

// A file holding a marker is named by an external entity in the internal DTD; no event may carry
// the marker. The file is removed before the checks so it is gone even if one fails.
TEST(XmlEventReaderTests, NeverLoadsExternalEntities)
{
    const auto secret = std::filesystem::temp_directory_path() / ("xml-secret-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(secret) << "SECRET";
    const std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e SYSTEM \"file://" + secret.string()
        + "\"><!ENTITY big \"x\">]><r>&e;&big;</r>";
    const Events events = parse(xml);
    std::filesystem::remove(secret);
    for (const auto& event : events)
        EXPECT_EQ(event.find("SECRET"), std::string::npos) << event;
}

// Aborting in "start b" means no "end b" and nothing after it, and the result is a failure.
TEST(XmlEventReaderTests, AbortStopsFurtherEvents)
{
    RecordingDelegate delegate;
    delegate.abortAtElement = "b";
    XmlEventReader reader(delegate);
    const auto result = reader.parseMemory("<r><a/><b/><c/></r>");
    EXPECT_EQ(delegate.events, (Events { "start r", "start a", "end a", "start b" }));
    ASSERT_FALSE(result.succeeded());

    // The same reader parses again afterwards.
    delegate.events.clear();
    delegate.abortAtElement.clear();
    EXPECT_TRUE(reader.parseMemory("<x/>").succeeded());
    EXPECT_EQ(delegate.events, (Events { "start x", "end x" }));
}

TEST(XmlEventReaderTests, ParsesFilesAndReportsMissingOnes)
{
    const auto path = std::filesystem::temp_directory_path() / ("xml-reader-" + std::to_string(::getpid()) + ".xml");
    std::ofstream(path) << "<strings><string name=\"title\">门户</string></strings>";
    RecordingDelegate delegate;
    XmlEventReader reader(delegate);
    EXPECT_TRUE(reader.parseFile(path.string()).succeeded());
    std::filesystem::remove(path);
    EXPECT_EQ(delegate.events, (Events { "start strings", "start string name=title", "text 门户", "end string", "end strings" }));

    delegate.events.clear();
    const auto missing = reader.parseFile(path.string());
    ASSERT_FALSE(missing.succeeded());
    EXPECT_EQ(delegate.events, (Events { "error line 0" }));
}

TEST(XmlEventReaderTests, AnEmptyDocumentOrAFolderIsReportedAsSuch)
{
    for (const char* empty : { "", " \n\t\r\n" }) {
        XmlParseResult result;
        EXPECT_EQ(parse(empty, &result), (Events { "error line 1" }));
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->message, "the document is empty");
    }
    RecordingDelegate delegate;
    XmlEventReader reader(delegate);
    const auto folder = std::filesystem::temp_directory_path();
    const auto result = reader.parseFile(folder.string());
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->message, "cannot read " + folder.string());
}

// toDictionary sorts the keys, and value() gives nullopt for a name that is not present.
TEST(XmlEventReaderTests, AttributesAsDictionary)
{
    XmlAttributes attributes { { { "b", "2" }, { "a", "1" } } };
    EXPECT_EQ(attributes.toDictionary(), Value(Dictionary { { "a", "1" }, { "b", "2" } }));
    EXPECT_EQ(attributes.value("b"), "2");
    EXPECT_EQ(attributes.value("c"), std::nullopt);
}

// The 200-item document is parsed once on this thread for the expected events; four threads then
// parse it at the same time and each must match.
TEST(XmlEventReaderTests, ParsesOnSeveralThreadsAtOnce)
{
    std::string xml = "<list>";
    for (int i = 0; i < 200; ++i)
        xml += "<item id=\"" + std::to_string(i) + "\">a&amp;b " + std::to_string(i) + "</item>";
    xml += "</list>";
    const Events expected = parse(xml);
    std::vector<Events> results(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&, t] { results[t] = parse(xml); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& events : results)
        EXPECT_EQ(events, expected);
}
