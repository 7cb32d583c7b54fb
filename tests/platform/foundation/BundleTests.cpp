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
