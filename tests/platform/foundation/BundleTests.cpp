#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using foundation::Bundle;
namespace fs = std::filesystem;

TEST(BundleTests, FindsOnlyFilesDirectlyInsideTheBundle)
{
    auto root = fs::temp_directory_path() / ("bundle-tests-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "res" / "folder.xml");
    std::ofstream(root / "res" / "strings.xml") << "<r/>";
    std::ofstream(root / "res" / "README") << "x";
    std::ofstream(root / "secret.xml") << "<r/>";
    Bundle::setMainBundlePath(root / "res");

    const struct {
        const char* name;
        const char* type;
        bool found;
        const char* fileName;
    } cases[] = {
        { "strings", "xml", true, "strings.xml" },
        { "README", "", true, "README" },
        { "strings", "plist", false, "" },
        { "missing", "xml", false, "" },
        { "folder", "xml", false, "" },
        { "../secret", "xml", false, "" },
        { "..", "", false, "" },
        { "", "xml", false, "" },
        { "strings", "xml/../../secret", false, "" },
    };
    for (const auto& c : cases) {
        auto path = Bundle::mainBundle().pathForResource(c.name, c.type);
        EXPECT_EQ(path.has_value(), c.found) << c.name << "." << c.type;
        if (path && c.found) {
            EXPECT_EQ(*path, (root / "res" / c.fileName).string());
        }
    }
    EXPECT_EQ(Bundle::mainBundle().bundlePath(), root / "res");

    Bundle::setMainBundlePath({});
    EXPECT_FALSE(Bundle::mainBundle().pathForResource("strings", "xml"));
    fs::remove_all(root);
}

TEST(BundleTests, ReadsTheInfoDictionaryFromAnXmlOrBinaryPropertyList)
{
    auto root = fs::temp_directory_path() / ("bundle-info-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const Bundle bundle(root);
    const auto write = [&](const std::string& contents) { std::ofstream(root / "Info.plist", std::ios::trunc) << contents; };

    EXPECT_EQ(bundle.infoDictionary(), foundation::Value(foundation::Dictionary {})) << "no file";

    write(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
    <key>CFBundleShortVersionString</key><string>2.10.1</string>
    <key>CFBundleIconFiles</key><array><string>Icon.png</string></array>
</dict></plist>)");
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString"), foundation::Value("2.10.1"));
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleIconFiles")[0], foundation::Value("Icon.png"));
    EXPECT_TRUE(bundle.objectForInfoDictionaryKey("CFBundleVersion").isAbsent());

    auto binary = foundation::PropertyList::encodeBinary(foundation::Dictionary { { "CFBundleShortVersionString", "3.0" } });
    ASSERT_TRUE(binary);
    write(*binary);
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString"), foundation::Value("3.0"));

    for (const char* damaged : { "<plist><dict><key>a</key>", "<plist><array><string>1.0</string></array></plist>", "1.0" }) {
        write(damaged);
        EXPECT_EQ(bundle.infoDictionary(), foundation::Value(foundation::Dictionary {})) << damaged;
    }
    fs::remove_all(root);
}
