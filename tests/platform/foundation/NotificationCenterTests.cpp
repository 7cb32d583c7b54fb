/*
 * Tests NotificationCenter. Observers register with a name and an optional sender, and a post
 * delivers synchronously, on the posting thread, to each matching observer in registration order.
 * An Observation handle controls how long a registration lasts. The fixture adopts the current
 * thread into the run loop and records deliveries as label:name strings in m_log. The tests pin
 * down removal and addition during a post, handles that outlive their center, and concurrent use
 * from detached threads.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "support/WaitCeiling.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

using namespace foundation;

namespace {

class NotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override { RunLoop::adoptCurrentThread(); }

    std::function<void(const Notification&)> record(std::string label)
    {
        // The handler captures this, so it must not run after the fixture is destroyed.
        return [this, label](const Notification& note) { m_log.push_back(label + ":" + note.name); };
    }

    NotificationCenter m_center;
    std::vector<std::string> m_log;
};

TEST_F(NotificationCenterTest, DeliversToMatchingObserversInRegistrationOrder)
{
    int senderA = 0, senderB = 0;
    // An empty name matches every notification and a null sender matches any sender, while a
    // non-null sender matches only posts from that same address.
    auto any = m_center.addObserver("", nullptr, record("any"));
    auto fromA = m_center.addObserver("login", &senderA, record("fromA"));
    auto login = m_center.addObserver("login", nullptr, record("login"));
    auto logout = m_center.addObserver("logout", nullptr, record("logout"));

    struct Case {
        const char* name;
        const void* sender;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { "login", &senderA, { "any:login", "fromA:login", "login:login" } },
        { "login", &senderB, { "any:login", "login:login" } },
        { "login", nullptr, { "any:login", "login:login" } },
        { "logout", &senderA, { "any:logout", "logout:logout" } },
        { "other", nullptr, { "any:other" } },
    };
    for (auto& c : cases) {
        m_log.clear();
        m_center.post(c.name, {}, c.sender);
        EXPECT_EQ(m_log, c.expected) << c.name;
    }
}

TEST_F(NotificationCenterTest, CarriesObjectSenderAndUserInfo)
{
    std::optional<Notification> seen;
    auto observation = m_center.addObserver("refresh", nullptr, [&](const Notification& note) { seen = note; });
    Dictionary info { { "rows", 20 }, { "title", "新闻" } };
    m_center.post("refresh", "collect", this, info);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->object, Value("collect"));
    EXPECT_EQ(seen->sender, this);
    EXPECT_EQ(seen->userInfo, Value(info));
}

TEST_F(NotificationCenterTest, RemovalDuringAPostTakesEffectAtOnceAndAdditionsWaitForTheNextPost)
{
    Observation second;
    Observation self;
    std::vector<Observation> added;
    // Mid-post, this handler removes two later observers and adds a new one. The removed ones,
    // self included, are skipped at once, and the added one is first reached on the second post.
    auto first = m_center.addObserver("n", nullptr, [&](const Notification& note) {
        record("first")(note);
        second.remove();
        self.remove();
        added.push_back(m_center.addObserver("n", nullptr, record("added")));
    });
    self = m_center.addObserver("n", nullptr, [&](const Notification& note) { record("self")(note); });
    second = m_center.addObserver("n", nullptr, record("second"));

    m_center.post("n");
    EXPECT_EQ(m_log, (std::vector<std::string> { "first:n" }));
    EXPECT_FALSE(second.isActive());
    EXPECT_TRUE(first.isActive());

    m_log.clear();
    m_center.post("n");
    EXPECT_EQ(m_log, (std::vector<std::string> { "first:n", "added:n" }));
}

TEST_F(NotificationCenterTest, ObserverThatRemovesItselfInsideItsHandlerStaysAlive)
{
    Observation observation;
    auto guard = std::make_shared<int>(7);
    int seen = 0;
    // guard is reset below, leaving the handler's copy as the last owner. Removing the observation
    // inside the handler must not destroy the running closure before it reads *guard, and the
    // second post must not call it again.
    observation = m_center.addObserver("n", nullptr, [&, guard](const Notification&) {
        observation.remove();
        seen = *guard; // the handler's captures must survive its own removal
    });
    guard.reset();
    m_center.post("n");
    m_center.post("n");
    EXPECT_EQ(seen, 7);
}

TEST_F(NotificationCenterTest, DestroyedOrReplacedObservationStopsDelivery)
{
    {
        // The handle is destroyed at the end of the block. Assigning a new handle to replaced ends
        // the old registration, so only "new" fires.
        auto gone = m_center.addObserver("n", nullptr, record("gone"));
    }
    auto replaced = m_center.addObserver("n", nullptr, record("old"));
    replaced = m_center.addObserver("n", nullptr, record("new"));
    m_center.post("n");
    EXPECT_EQ(m_log, (std::vector<std::string> { "new:n" }));
}

TEST_F(NotificationCenterTest, ObservationMayOutliveItsCenter)
{
    Observation observation;
    {
        NotificationCenter local;
        observation = local.addObserver("n", nullptr, record("x"));
        EXPECT_TRUE(observation.isActive());
    }
    // Destroying the center deactivates its handles, and remove may still be called on them
    // afterwards.
    EXPECT_FALSE(observation.isActive());
    observation.remove();
}

TEST_F(NotificationCenterTest, DeliversSynchronouslyOnThePostingThread)
{
    std::atomic<int> delivered = 0;
    std::atomic<bool> onMain = true;
    auto observation = NotificationCenter::defaultCenter().addObserver("bg", nullptr, [&](const Notification&) {
        onMain = RunLoop::isMainThread();
        ++delivered;
    });
    std::atomic<int> seenAfterPost = -1;
    Thread::detach([&] {
        NotificationCenter::defaultCenter().post("bg");
        // This is read right after post returns, so a count of 1 shows delivery happened inside
        // post rather than later on the main thread.
        seenAfterPost = delivered.load();
    });
    ASSERT_TRUE(Thread::waitForIdle(support::waitCeiling));
    EXPECT_EQ(seenAfterPost, 1);
    EXPECT_FALSE(onMain);
}

TEST_F(NotificationCenterTest, ConcurrentPostsAndRegistrationsAreSafe)
{
    std::atomic<int> delivered = 0;
    auto steady = m_center.addObserver("n", nullptr, [&](const Notification&) { ++delivered; });
    for (int t = 0; t < 4; ++t) {
        Thread::detach([&] {
            for (int i = 0; i < 200; ++i) {
                // Each transient observer ends when its handle leaves scope at the end of the
                // iteration. steady sees one delivery per post, 4 threads × 200 = 800.
                auto transient = m_center.addObserver("n", nullptr, [](const Notification&) { });
                m_center.post("n");
            }
        });
    }
    ASSERT_TRUE(Thread::waitForIdle(support::waitCeiling));
    EXPECT_EQ(delivered, 800);
}

}
