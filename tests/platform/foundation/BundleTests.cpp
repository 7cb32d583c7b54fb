/*
 * Checks how a bundle rooted at a folder resolves resource names and reads its Info.plist. Each
 * test builds a scratch folder under the system temporary directory, named with the process id,
 * sets up files in it and removes it at the end.
 */
#include "platform/foundation/Bundle.h"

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
    // folder.xml is made a directory, so looking up folder with type xml must find nothing.
    fs::create_directories(root / "res" / "folder.xml");
    std::ofstream(root / "res" / "strings.xml") << "<r/>";
    std::ofstream(root / "res" / "README") << "x";
    // secret.xml lies beside the bundle folder, not inside it, so names that climb out with ..
    // must not reach it.
    std::ofstream(root / "secret.xml") << "<r/>";
    Bundle::setMainBundlePath(root / "res");

    // A case matches only when name.type is a file directly inside res, or the bare name when the
    // type is empty. Empty names, directories, other extensions and any name or type leading out
    // of the folder find nothing.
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

    // With an empty bundle path nothing is found, even a name found before.
    Bundle::setMainBundlePath({});
    EXPECT_FALSE(Bundle::mainBundle().pathForResource("strings", "xml"));
    fs::remove_all(root);
}

TEST(BundleTests, InfoDictionaryKeysComeFromAnInfoPlistThatHoldsADictionary)
{
    auto root = fs::temp_directory_path() / ("bundle-info-tests-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    // One bundle object is asked again after each rewrite of Info.plist, so the answers hold only
    // if the file is read anew on each request.
    Bundle bundle(root);
    // A version is expected only when the plist's root is a dictionary holding the key. An empty
    // dictionary, an array root, text that is no plist, or no file all leave it absent.
    const struct {
        const char* contents; // nullptr: no Info.plist
        const char* version;  // nullptr: absent
    } cases[] = {
        { R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
          R"(<key>CFBundleShortVersionString</key><string>2.3.1</string></dict></plist>)", "2.3.1" },
        { R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict/></plist>)", nullptr },
        { R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><array><string>2.3.1</string></array></plist>)", nullptr },
        { "not a property list", nullptr },
        { nullptr, nullptr },
    };
    for (const auto& c : cases) {
        fs::remove(root / "Info.plist");
        if (c.contents)
            std::ofstream(root / "Info.plist") << c.contents;
        auto version = bundle.objectForInfoDictionaryKey("CFBundleShortVersionString");
        if (c.version)
            EXPECT_EQ(version.textOr("<none>"), c.version);
        else
            EXPECT_TRUE(version.isAbsent()) << (c.contents ? c.contents : "no file");
    }
    fs::remove_all(root);
}
