/*
 * Drives the shared cache writer from two threads at once, one per file, each asking for thirty
 * writes whose list grows by one row each time. After waitUntilWritten for a file, reading it back
 * as a keyed archive must give the thirty-row list. This shows that the last requested write
 * stands and that the wait covers writes still queued.
 */
#include "content/ListCacheWriter.h"

#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Thread.h"
#include "support/Simulator.h"

#include <gtest/gtest.h>

#include <thread>

using foundation::Value;

TEST(ListCacheWriterTests, LastWriteAskedStandsAndAWaitingReadSeesIt)
{
    support::Simulator simulator;
    auto plan = simulator.home() / "Documents" / "plan7.plist";
    auto product = simulator.home() / "Documents" / "product7.plist";
    auto roots = [](const char* key, int rows) {
        foundation::Array list;
        for (int i = 0; i < rows; ++i)
            list.push_back(Value(foundation::Dictionary { { "id", Value(i) }, { "title", Value(std::string(200, 'x')) } }));
        return foundation::Dictionary { { key, Value(std::move(list)) } };
    };
    // Writers on several threads, each in order: the file ends with the last one asked for.
    std::thread other([&] {
        for (int rows = 1; rows <= 30; ++rows)
            ListCacheWriter::shared().write(product, roots("collect7", rows));
    });
    for (int rows = 1; rows <= 30; ++rows)
        ListCacheWriter::shared().write(plan, roots("collect7", rows));
    ListCacheWriter::shared().waitUntilWritten(plan);
    auto read = foundation::KeyedArchive::read(plan);
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)["collect7"].size(), 30u);
    // The other thread is joined only after the plan file has been checked, so that check can run
    // while product writes are still queued.
    other.join();
    ListCacheWriter::shared().waitUntilWritten(product);
    ASSERT_TRUE(foundation::KeyedArchive::read(product));
    EXPECT_EQ((*foundation::KeyedArchive::read(product))["collect7"].size(), 30u);
}
