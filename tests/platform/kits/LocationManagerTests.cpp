/*
 * Checks that a location manager reports the device's current location to its delegate once per
 * start, on the main thread and only after the start call has returned. Each test sets the
 * simulated device location, builds a manager through the fixture (which attaches a recording
 * delegate), then drives start and stop calls while the simulator advances time. Each recorded
 * update keeps the reporting manager, the location and whether the call came on the main thread.
 * The last test checks ownership: the manager does not keep its delegate alive, and a pending
 * update does not keep the manager alive.
 */
#include "platform/kits/LocationManager.h"

#include "platform/foundation/RunLoop.h"
#include "support/Simulator.h"

#include <gtest/gtest.h>

#include <functional>

using kits::LocationManager;

namespace {

// One delegate call as recorded; the manager pointer is only compared with the one the test holds,
// never dereferenced.
struct Update {
    const LocationManager* manager;
    ui::LocationFix fix;
    bool onMainThread;
};

class RecordingDelegate : public kits::LocationManagerDelegate {
public:
    void didUpdateToLocation(LocationManager& manager, const ui::LocationFix& location) override
    {
        // The thread is sampled inside the callback, so the flag shows where the manager delivered
        // the update.
        updates.push_back({ &manager, location, foundation::RunLoop::isMainThread() });
    }

    std::vector<Update> updates;
};

class LocationManagerTests : public ::testing::Test {
protected:
    std::shared_ptr<LocationManager> makeManager()
    {
        auto manager = LocationManager::create();
        manager->setDelegate(delegate);
        return manager;
    }

    support::Simulator sim;
    // Only the fixture holds this strongly, which is why resetting it in the ownership test must
    // expire the delegate.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    const ui::LocationFix shop { 31.2304, 121.4737 };
};

}

TEST_F(LocationManagerTests, OneUpdateFromTheDeviceFixLaterOnTheMainThread)
{
    sim.device().setLocation(shop);
    auto manager = makeManager();
    manager->startUpdatingLocation();
    EXPECT_TRUE(delegate->updates.empty()) << "the update is posted, not made inside start";
    sim.wait(0.1);
    ASSERT_EQ(delegate->updates.size(), 1u);
    EXPECT_EQ(delegate->updates[0].manager, manager.get());
    EXPECT_DOUBLE_EQ(delegate->updates[0].fix.latitude, shop.latitude);
    EXPECT_DOUBLE_EQ(delegate->updates[0].fix.longitude, shop.longitude);
    EXPECT_TRUE(delegate->updates[0].onMainThread);

    // Still updating, but the phone does not move: nothing more arrives.
    sim.wait(30);
    // Thirty seconds with an unchanged location bring no second report, though the manager still
    // counts as updating.
    EXPECT_TRUE(manager->isUpdating());
    EXPECT_EQ(delegate->updates.size(), 1u);

    // A new start after a stop reads the fix as it is then.
    sim.device().setLocation(ui::LocationFix { 39.9042, 116.4074 });
    // The location changes before the stop, and the restart reports the new value, so each start
    // reads the location afresh.
    manager->stopUpdatingLocation();
    manager->startUpdatingLocation();
    sim.wait(0.1);
    ASSERT_EQ(delegate->updates.size(), 2u);
    EXPECT_DOUBLE_EQ(delegate->updates[1].fix.latitude, 39.9042);
}

TEST_F(LocationManagerTests, StartsStopsAndMissingFixes)
{
    const struct {
        const char* what;
        bool fix;
        std::function<void(LocationManager&)> act;
        std::size_t updates;
    } cases[] = {
        { "a start", true, [](LocationManager& m) { m.startUpdatingLocation(); }, 1 },
        { "a second start while updating", true, [](LocationManager& m) { m.startUpdatingLocation(); m.startUpdatingLocation(); }, 1 },
        { "a stop before the update", true, [](LocationManager& m) { m.startUpdatingLocation(); m.stopUpdatingLocation(); }, 0 },
        { "a stop and a new start", true, [](LocationManager& m) { m.startUpdatingLocation(); m.stopUpdatingLocation(); m.startUpdatingLocation(); }, 1 },
        { "no fix", false, [](LocationManager& m) { m.startUpdatingLocation(); }, 0 },
        { "a stop without a start", true, [](LocationManager& m) { m.stopUpdatingLocation(); }, 0 },
    };
    // Every case sets the location, clears old records and makes a new manager, so each count
    // comes from this case's calls alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // std::nullopt leaves the device without a location, the case that expects no update.
        sim.device().setLocation(c.fix ? std::optional(shop) : std::nullopt);
        delegate->updates.clear();
        auto manager = makeManager();
        c.act(*manager);
        sim.wait(1);
        EXPECT_EQ(delegate->updates.size(), c.updates);
    }
}

TEST_F(LocationManagerTests, AFixFoundAfterTheStartIsNotReported)
{
    sim.device().setLocation(std::nullopt);
    auto manager = makeManager();
    manager->startUpdatingLocation();
    sim.wait(1);
    // The location appears after the start found none, and fifteen more seconds bring no report,
    // so a start reads once rather than waiting for one.
    sim.device().setLocation(shop);
    sim.wait(15);
    EXPECT_TRUE(delegate->updates.empty());
}

TEST_F(LocationManagerTests, NeitherTheDelegateNorThePendingUpdateKeepsTheOtherAlive)
{
    sim.device().setLocation(shop);
    auto manager = makeManager();
    std::weak_ptr<RecordingDelegate> watched = delegate;
    manager->startUpdatingLocation();
    // With only the fixture owning the delegate, this reset must expire it even while an update is
    // pending; the wait then runs with no delegate to call.
    delegate.reset();
    EXPECT_TRUE(watched.expired());
    sim.wait(1);

    // A manager dropped before its update arrives reports nothing.
    auto listener = std::make_shared<RecordingDelegate>();
    auto dropped = LocationManager::create();
    dropped->setDelegate(listener);
    std::weak_ptr<LocationManager> watchedManager = dropped;
    dropped->startUpdatingLocation();
    // Dropping the only strong pointer must destroy the manager at once, although its update is
    // still queued.
    dropped.reset();
    EXPECT_TRUE(watchedManager.expired());
    sim.wait(1);
    EXPECT_TRUE(listener->updates.empty());
}
