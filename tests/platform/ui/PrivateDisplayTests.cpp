#include "platform/ui/PrivateDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

std::size_t foldersOfThisProcess()
{
    const std::string prefix = "portal-display-" + std::to_string(::getpid()) + "-";
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        count += entry.path().filename().string().starts_with(prefix) ? 1 : 0;
    return count;
}

}

// Stopped at once, the server may not have started its program yet; the stop ends it all the same, and this process
// lives on.
TEST(PrivateDisplayTests, AStopRightAfterTheStartEndsTheServerAndRemovesItsFolder)
{
    for (int round = 0; round < 20; ++round) {
        if (!ui::PrivateDisplay::start())
            GTEST_SKIP() << ui::PrivateDisplay::error();
        EXPECT_EQ(foldersOfThisProcess(), 1u);
        ui::PrivateDisplay::stop();
        EXPECT_EQ(foldersOfThisProcess(), 0u);
    }
    // A signal that reached this process by mistake would have ended it by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SUCCEED();
}
