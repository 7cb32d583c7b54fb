/*
 * Checks how push clients are created and how the shared push service routes registrations and
 * messages to them. Creation returns either a client or an error description, and a created client
 * becomes the service's running client. The service accepts a registration only while a client
 * runs, and it hands registrations and messages to the newest live client's delegate on a later
 * turn, which the simulator's settle runs. A message delivered while no client runs is refused but
 * kept for later retrieval.
 */
#include "platform/kits/PushClient.h"
#include "platform/kits/PushService.h"
#include "support/Simulator.h"

#include <gtest/gtest.h>

using kits::PushClient;
using kits::PushService;
using support::Simulator;

namespace {

class RecordingPushDelegate : public kits::PushClientDelegate {
public:
    // Events are flattened to strings, so a test compares their whole order with one vector.
    void didRegisterClient(const std::string& clientId) override { events.push_back("registered " + clientId); }
    void didReceivePayload(const std::string& payloadId, const std::string& appId) override
    {
        events.push_back("message " + payloadId + " for " + appId);
    }
    std::vector<std::string> events;
};

}

TEST(PushClientTests, CreationNeedsIdKeyAndSecret)
{
    Simulator simulator;
    auto delegate = std::make_shared<RecordingPushDelegate>();
    const struct {
        const char* id;
        const char* key;
        const char* secret;
    } refused[] = { { "", "k", "s" }, { "i", "", "s" }, { "i", "k", "" } };
    // Each refused case leaves exactly one of id, key and secret empty, and each must give a null
    // client together with a non-empty error.
    for (const auto& c : refused) {
        auto created = PushClient::create(c.id, c.key, c.secret, "0.0.0", delegate);
        EXPECT_EQ(created.client, nullptr);
        EXPECT_FALSE(created.errorDescription.empty());
    }
    EXPECT_EQ(PushService::shared().runningClient(), nullptr) << "a refused client is never the service's";

    auto created = PushClient::create("i", "k", "s", "0.0.0", delegate);
    ASSERT_NE(created.client, nullptr);
    EXPECT_EQ(created.client->appVersion(), "0.0.0");
    EXPECT_EQ(PushService::shared().runningClient(), created.client);
    // One empty tag rejects the whole list and leaves the tags empty; the same list without it is
    // accepted.
    EXPECT_FALSE(created.client->setTags({ "7", "" }));
    EXPECT_TRUE(created.client->tags().empty());
    EXPECT_TRUE(created.client->setTags({ "7" }));
    EXPECT_EQ(created.client->tags(), std::vector<std::string> { "7" });
}

TEST(PushClientTests, TheServiceTellsTheNewestLiveClientOnALaterTurn)
{
    Simulator simulator;
    auto& service = PushService::shared();
    auto delegate = std::make_shared<RecordingPushDelegate>();
    EXPECT_FALSE(service.registerClient("c0")) << "no client yet";
    // This returns false with no client running, yet the m0 check below shows the payload is
    // stored anyway.
    EXPECT_FALSE(service.deliverMessage("m0", "early"));

    auto first = PushClient::create("i", "k", "s", "0.0.0", delegate).client;
    // Both clients share one delegate; the app id j in the message event shows that the newer
    // client received it.
    auto second = PushClient::create("j", "k", "s", "0.0.0", delegate).client;
    ASSERT_TRUE(service.registerClient("c1"));
    ASSERT_TRUE(service.deliverMessage("m1", "{\"Data\":[]}"));
    EXPECT_TRUE(delegate->events.empty()) << "never inline";
    simulator.settle();
    // The registration and the message arrive in the order they were sent, and only after settle.
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "registered c1", "message m1 for j" }));
    auto payload = second->retrivePayloadById("m1");
    ASSERT_TRUE(payload);
    EXPECT_EQ(std::string(payload->begin(), payload->end()), "{\"Data\":[]}");
    EXPECT_TRUE(second->retrivePayloadById("m0")) << "a message stored while no client ran stays";
    EXPECT_FALSE(second->retrivePayloadById("m9"));

    // A client ended before its turn hears nothing; with the newest gone, none runs.
    delegate->events.clear();
    ASSERT_TRUE(service.deliverMessage("m2", "x"));
    // Dropping the newest client before settle means the queued m2 reaches no one, and the older
    // client does not take over: runningClient is null though first is still alive.
    second.reset();
    simulator.settle();
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_EQ(service.runningClient(), nullptr);
    EXPECT_FALSE(service.deliverMessage("m3", "x"));
}
