/*
 * Tests the two bundle readers: StringsXML, which turns named elements into a settings dictionary,
 * and UXml, which collects element attributes for a given mode. Each case writes its file into a
 * temporary bundle that lives only for that read. A last test checks that a missing or unreadable
 * file is named in the log.
 */
#include "app/StringsXML.h"
#include "app/UXml.h"
#include "platform/foundation/Log.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>

using foundation::Dictionary;
using foundation::Value;
using support::TemporaryBundle;

namespace {

// The bundle exists only during this call; the reader is given the file name without its
// extension.
Value settings(const std::string& xml)
{
    TemporaryBundle bundle("strings");
    bundle.write("strings.xml", xml);
    StringsXML reader;
    return reader.jiexiStringsXML("strings");
}

std::string wrap(const std::string& body)
{
    // A minimal resources document around the given elements.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n" + body + "</resources>\n";
}

}

// In these cases each named element keeps the last piece of character data with spaces and line
// feeds removed. "企业 门户" becomes "企业门户"; a tab after "12" arrives later and replaces it with "\t";
// "a=1&amp;b" leaves "b", because the reference splits the data. Text that is empty after
// stripping sets nothing, and a broken file keeps the values read before the fault.
TEST(StringsXMLTests, KeepsWhatTheCharacterDataLeavesAfterSpacesAndLineFeedsGo)
{
    const struct {
        const char* what;
        std::string xml;
        Dictionary expected;
    } cases[] = {
        { "spaces and line feeds between elements",
            wrap("  <string name=\"appsid\">12</string>\n  <string name=\"appname\">企业 门户</string>\n\n"),
            { { "appsid", "12" }, { "appname", "企业门户" } } },
        { "a tab between elements replaces the preceding value",
            wrap("<string name=\"appsid\">12</string>\t<string name=\"appname\">门户</string>\n"),
            { { "appsid", "\t" }, { "appname", "门户" } } },
        { "a carriage return written as a reference replaces it too",
            wrap("<string name=\"appsid\">12</string>&#13;\n"), { { "appsid", "\r" } } },
        { "an entity reference leaves the last piece",
            wrap("<string name=\"serveripaddress\">http://h/api.aspx?a=1&amp;b</string>\n"), { { "serveripaddress", "b" } } },
        { "text of an element without a name is dropped",
            wrap("<string name=\"a\">1</string><note>2</note>\n<string>3</string>\n"), { { "a", "1" } } },
        { "any element name and depth, later values win",
            "<root name=\"outer\">\n <group><item name=\"a\">1</item><deep><x name=\"a\">2</x></deep></group>\n</root>",
            { { "a", "2" } } },
        { "empty and blank values set nothing",
            wrap("<string name=\"a\"></string>\n<string name=\"b\">  \n </string>\n"), {} },
        { "a broken file keeps what came before the fault",
            wrap("<string name=\"a\">1</string>\n<string name=\"b\">2</str>\n"), { { "a", "1" }, { "b", "2" } } },
        { "CDATA is not read", wrap("<string name=\"a\"><![CDATA[x]]></string>\n"), {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(settings(c.xml), Value(c.expected)) << c.what;
}

TEST(StringsXMLTests, MissingFileGivesAnEmptyDictionary)
{
    // A bundle without strings.xml gives an empty dictionary; a missing key describes as "(null)",
    // the same text that appears in addresses built without settings.
    TemporaryBundle bundle("strings-missing");
    StringsXML reader;
    auto dictionary = reader.jiexiStringsXML("strings");
    EXPECT_EQ(dictionary, Value(Dictionary {}));
    EXPECT_EQ(foundation::describe(dictionary["appsid"]), "(null)");
}

// In this data, daohang keeps elements at any depth whose name and bid are both non-empty, so 新闻,
// 产品, the group and the nameless item are dropped. Share keeps elements with an AppKey unless it
// and AppId are both empty. Kept elements keep all their attributes, empty ones included.
TEST(UXmlTests, ModesKeepTheirElementsInDocumentOrder)
{
    const std::string navigation = R"(<?xml version="1.0" encoding="utf-8"?>
<daohang>
  <item name="首页" type="firstpage" bid="1" pptid="9"/>
  <item name="新闻" type="news" bid=""/>
  <item name="产品" type="produces"/>
  <group name="组">
    <entry name="关于" type="onepage" bid="4" weburl=""/>
  </group>
  <item name="" type="news" bid="5"/>
  <item name="电话" type="tel" bid="6" weburl="12345"/>
</daohang>)";
    const std::string share = R"(<root>
  <a AppKey="kit"/>
  <b AppKey="" AppId="qq"/>
  <c AppKey="" AppId=""/>
  <d Other="x"/>
  <e AppKey="wb" AppSecret="s" RedirectUrl="http://r"/>
</root>)";
    using Entries = foundation::Array;
    const struct {
        const std::string* xml;
        const char* mode;
        Entries expected;
    } cases[] = {
        { &navigation, "daohang",
            { Dictionary { { "name", "首页" }, { "type", "firstpage" }, { "bid", "1" }, { "pptid", "9" } },
                Dictionary { { "name", "关于" }, { "type", "onepage" }, { "bid", "4" }, { "weburl", "" } },
                Dictionary { { "name", "电话" }, { "type", "tel" }, { "bid", "6" }, { "weburl", "12345" } } } },
        { &share, "share",
            { Dictionary { { "AppKey", "kit" } }, Dictionary { { "AppKey", "" }, { "AppId", "qq" } },
                Dictionary { { "AppKey", "wb" }, { "AppSecret", "s" }, { "RedirectUrl", "http://r" } } } },
        { &navigation, "share", {} },
        { &share, "daohang", {} },
        { &navigation, "other", {} },
    };
    for (const auto& c : cases) {
        TemporaryBundle bundle("uxml");
        bundle.write("myxml.xml", *c.xml);
        UXml reader;
        EXPECT_EQ(reader.jiexiXML("myxml", c.mode), c.expected) << c.mode;
    }
    // A bundle without the file gives an empty list.
    TemporaryBundle empty("uxml-missing");
    UXml reader;
    EXPECT_TRUE(reader.jiexiXML("myxml", "daohang").empty());
}

// The bundle's settings files are read at launch; one that is missing or broken leaves its settings absent, and
// says so.
TEST(BundleReaderTests, AMissingOrBrokenSettingsFileIsNamedInTheLog)
{
    const struct {
        const char* file;
        std::function<void()> read;
    } files[] = {
        { "strings", [] { StringsXML().jiexiStringsXML("strings"); } },
        { "myxml", [] { UXml().jiexiXML("myxml", "daohang"); } },
        { "MoltraqDevInfor", [] { UXml().jiexiXML("MoltraqDevInfor", "share"); } },
    };
    // Each reader runs first against a bundle missing its file and then against an unterminated
    // one; the inner scope ends the first bundle and log capture before the second.
    for (const auto& test : files) {
        SCOPED_TRACE(test.file);
        {
            TemporaryBundle bundle("missing-settings");
            foundation::LogCapture log;
            test.read();
            EXPECT_TRUE(log.contains(std::string(test.file) + ".xml is missing from the bundle"));
        }
        TemporaryBundle bundle("broken-settings");
        bundle.write(std::string(test.file) + ".xml", "<resources><string name=\"a\">");
        foundation::LogCapture log;
        test.read();
        // The unreadable case is logged with the file name followed by a reason.
        EXPECT_TRUE(log.contains(std::string(test.file) + ".xml cannot be read: "));
    }
}

