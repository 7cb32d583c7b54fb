#include "BlockListHarness.h"

#include <chrono>

using namespace lists_testing;
namespace fs = std::filesystem;

TEST(ListCacheLeftoverTests, TemporaryFilesOfWritesCutShortGoAtTheNextStartAndTheCachesStay)
{
    ListWorld w;
    writeCache("plan101.plist", "101", blockRows("101", 10));
    // What a signal during an earlier run's writes leaves: each new file, never renamed over the old one.
    const fs::path leftovers[] = {
        documents(".plan101.plist.Ab3xZ9"),
        foundation::Sandbox::caches() / "pictures" / ".3f2a9c.png.q8WmT0",
    };
    // A temporary file changed since the start may be a write of this run still going on.
    const fs::path fresh = documents(".product201.plist.Qw8rT2");
    // Only the names of our own temporary files.
    const fs::path notOurs = documents(".plan101.plist.bak");
    for (const auto& path : { leftovers[0], leftovers[1], fresh, notOurs }) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "half an archive";
    }
    for (const auto& path : leftovers)
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    fs::last_write_time(notOurs, fs::file_time_type::clock::now() - std::chrono::hours(1));

    w.launch({ { "首页", "firstpage", "100" }, { "新闻", "news", "101" } });
    w.simulator.settle();

    for (const auto& path : leftovers)
        EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(notOurs));
    const auto cached = readCache("plan101.plist", "101");
    ASSERT_TRUE(cached);
    EXPECT_EQ(*cached, blockRows("101", 10));
    auto list = w.openTab(1);
    ASSERT_TRUE(list);
    EXPECT_EQ(shownRows(*list), 10);
}
