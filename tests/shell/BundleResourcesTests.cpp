/*
 * Builds a bundle from the source resources folder into a temporary folder, with the demo
 * placeholder host written as a fixed host and port, then points the main bundle at it and checks
 * what the application's own readers find there. The tests cover the settings strings, the
 * navigation entries, the sharing keys and files that must be copied byte for byte. The readers
 * find their files only through the main bundle path, so SetUp must write the bundle and set that
 * path before any test body runs. TearDown clears the path again after each test.
 */
#include "SourceDirectory.h"
#include "support/TemporaryFolder.h"
#include "app/StringsXML.h"
#include "app/UXml.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Sandbox.h"
#include "shell/BundleWriter.h"
#include "shell/DemoContent.h"

#include <gtest/gtest.h>

using foundation::Value;
using testing_shell::sourceDirectory;
using support::TemporaryFolder;

namespace {

class BundleResourcesTests : public testing::Test {
protected:
    void SetUp() override
    {
        // A true result from the writer fails the fixture before any test body runs. The last
        // argument is the host and port written in place of the placeholder, and the settings test
        // expects it inside serveripaddress.
        ASSERT_FALSE(shell::BundleWriter::write(sourceDirectory() / "resources", m_bundle.path(), shell::DemoContent::placeholderHost, "127.0.0.1:4242"));
        // Set only after the write, so every reader below resolves its files from the written copy
        // and not from the source folder.
        foundation::Bundle::setMainBundlePath(m_bundle.path());
    }
    void TearDown() override { foundation::Bundle::setMainBundlePath({}); }

    // Constructed with the fixture, before SetUp uses its path as the writer's target.
    TemporaryFolder m_bundle { "resources" };
};

}

// The application's own reader sees every setting whole (its quirks drop values next to tabs or entities).
TEST_F(BundleResourcesTests, SettingsReadWholeAndNameTheDemoServer)
{
    // The settings are read by name through the main bundle, so this sees the strings as written.
    const Value settings = StringsXML().jiexiStringsXML("strings");
    const char* keys[] = { "appsid", "serveripaddress", "phoneipaddress", "ipaddress", "producescount", "appname",
        "banquaninfo", "apps_id", "probehosta", "probehostb", "nopictureaddress", "installmanifestaddress",
        "deviceregisteraddress", "deviceregistercredential", "pushappid", "pushappkey", "pushappsecret",
        "userserviceaddress", "exchangeuploadaddress", "sharesiteaddress", "siteaddress", "onepagedownloadaddress",
        "secondarydownloadaddress", "creditmarker", "creditline", "makerlogo" };
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        // textOr("") turns a missing key into an empty string, which the size check below then
        // reports under that key's trace.
        const std::string value = settings[key].textOr("");
        EXPECT_GT(value.size(), 0u);
        EXPECT_EQ(value.find("127.0.0.1:8080"), std::string::npos);
    }
    // The written host and port appear whole inside the server address, and the query prefix after
    // them is kept.
    EXPECT_EQ(settings["serveripaddress"].textOr(""), "http://127.0.0.1:4242/api/Json.aspx?");
    EXPECT_EQ(settings["producescount"].textOr(""), "10");
    // Compared as whole values, so the two id keys must agree in content.
    EXPECT_EQ(settings["appsid"], settings["apps_id"]);
    // The credit marker must occur inside banquaninfo. The fallback "-" makes a missing marker
    // search for a dash; an empty string would always be found at position 0 and pass.
    EXPECT_NE(settings["banquaninfo"].textOr("").find(settings["creditmarker"].textOr("-")), std::string::npos);
    // The logo named by the settings must exist as a resource in the written bundle.
    EXPECT_TRUE(foundation::Bundle::mainBundle().pathForResource(settings["makerlogo"].textOr(""), ""));
    EXPECT_TRUE(settings["installmanifestaddress"].textOr("").starts_with("https://"));
}

TEST_F(BundleResourcesTests, NavigationHasFiveTabsAndFourListedEntries)
{
    const auto entries = UXml().jiexiXML("myxml", "daohang");
    // Nine entries, matched in file order against types below, so reordering the file fails here.
    ASSERT_EQ(entries.size(), 9u);
    const char* types[] = { "firstpage", "news", "produces", "UserManage", "commcenter", "onepage", "tel", "news", "onepage" };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i]["type"].textOr(""), types[i]);
        EXPECT_FALSE(entries[i]["imgurl"].textOr("").empty());
        EXPECT_FALSE(entries[i]["title"].textOr("").empty());
        // Chinese names: the first byte of a CJK character in UTF-8.
        EXPECT_GE(static_cast<unsigned char>(entries[i]["name"].textOr("a")[0]), 0xE4);
    }
    EXPECT_FALSE(entries[0]["pptid"].textOr("").empty());
    EXPECT_GT(entries[0]["Version"].intValue(), 0);
    // Entry 5 is the first onepage and must carry no weburl. Entry 6 (tel) and entry 8 (the second
    // onepage) must each carry one.
    EXPECT_FALSE(entries[5].contains("weburl")) << "the one-page entry shows the generated page";
    EXPECT_FALSE(entries[6]["weburl"].textOr("").empty());
    EXPECT_FALSE(entries[8]["weburl"].textOr("").empty()) << "the second one-page entry shows its own address";
}

TEST_F(BundleResourcesTests, SharingKeysHaveTheirFiveServicesInOrder)
{
    // needed[i] lists the keys that entry i must fill, so the order of the five entries in the
    // file matters as much as their keys.
    const auto entries = UXml().jiexiXML("MoltraqDevInfor", "share");
    ASSERT_EQ(entries.size(), 5u);
    const std::vector<std::vector<const char*>> needed = {
        { "AppKey" }, { "AppKey", "AppSecret", "RedirectUrl" }, { "AppKey", "AppSecret", "RedirectUri" }, { "AppId", "AppKey" }, { "AppId" }
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        for (const char* key : needed[i])
            EXPECT_FALSE(entries[i][key].textOr("").empty()) << i << " " << key;
    }
}

TEST_F(BundleResourcesTests, PicturesAreCopiedUnchanged)
{
    for (const char* name : { "back.png", "smiles_111.png", "fenxyib@2x.png", "Info.plist" }) {
        SCOPED_TRACE(name);
        // Read from the source folder and not through the bundle, so any change made while writing
        // shows as a difference.
        const auto original = foundation::Sandbox::readFile(sourceDirectory() / "resources" / name);
        ASSERT_TRUE(original);
        EXPECT_EQ(foundation::Sandbox::readFile(m_bundle.path() / name), original);
    }
}
