/*
 * Checks that Reachability answers from name resolution, reporting a resolvable host as reachable
 * over WiFi and an unresolvable or empty one as not reachable. Fixed answers set per host override
 * resolution, with host names compared regardless of case. A default answer then applies to a host
 * without its own fixed answer, while per-host answers still win over it. The fixed answers
 * outlive a test, so the fixture clears them after each one.
 */
#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

using namespace net;

namespace {

class ReachabilityTest : public testing::Test {
protected:
    // Without this, a fixed or default answer from one test would change the results of the next.
    void TearDown() override { Reachability::clearFixedAnswers(); }
};

TEST_F(ReachabilityTest, ResolvableNamesAreReachableViaWiFi)
{
    const struct {
        std::string host;
        NetworkStatus status;
    } cases[] = {
        { "localhost", NetworkStatus::ReachableViaWiFi },
        { "127.0.0.1", NetworkStatus::ReachableViaWiFi },
        { "::1", NetworkStatus::ReachableViaWiFi },
        { "no-such-host.invalid", NetworkStatus::NotReachable },
        { "", NetworkStatus::NotReachable },
    };
    // The host is streamed into the failure message so a failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(Reachability::status(c.host), c.status) << c.host;
}

TEST_F(ReachabilityTest, FixedAnswersWinOverResolutionPerHostThenByDefault)
{
    Reachability::setFixedAnswer("localhost", NetworkStatus::NotReachable);
    // Stored in mixed case but queried in lower case below, so lookups ignore case.
    Reachability::setFixedAnswer("Probe.Example.COM", NetworkStatus::ReachableViaWWAN);
    EXPECT_EQ(Reachability::status("localhost"), NetworkStatus::NotReachable);
    EXPECT_EQ(Reachability::status("probe.example.com"), NetworkStatus::ReachableViaWWAN);
    // An address with no fixed answer still goes through resolution.
    EXPECT_EQ(Reachability::status("127.0.0.1"), NetworkStatus::ReachableViaWiFi);

    Reachability::setDefaultAnswer(NetworkStatus::ReachableViaWWAN);
    EXPECT_EQ(Reachability::status("no-such-host.invalid"), NetworkStatus::ReachableViaWWAN);
    EXPECT_EQ(Reachability::status("localhost"), NetworkStatus::NotReachable);

    // Clearing also drops the default, since the unresolvable host goes back to NotReachable.
    Reachability::clearFixedAnswers();
    EXPECT_EQ(Reachability::status("localhost"), NetworkStatus::ReachableViaWiFi);
    EXPECT_EQ(Reachability::status("no-such-host.invalid"), NetworkStatus::NotReachable);
}

}
