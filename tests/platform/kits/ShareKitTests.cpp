/*
 * Checks that the shared ShareKit keeps each service's connection settings and then claims only
 * incoming URLs that belong to services it has connected. Both tests work on the same singleton.
 * Each one starts with configure, whose registerApp call drops whatever an earlier test left
 * connected, as the end of the first test shows.
 */
#include "platform/kits/ShareKit.h"

#include <gtest/gtest.h>

using namespace kits;

namespace {

// Keeps every URL handed to didReceiveWeChatResponse, in arrival order, so a test can compare
// exactly which responses reached a receiver.
class RecordingReceiver : public WeChatResponseReceiver {
public:
    void didReceiveWeChatResponse(const std::string& url) override { responses.push_back(url); }
    std::vector<std::string> responses;
};

// Connects six services with fixed keys, secrets, redirect addresses and client names, and turns
// single sign-on off; the expected connection list and the taken URLs below depend on these exact
// values.
void configure(ShareKit& kit)
{
    kit.registerApp("kit1");
    kit.setInterfaceStyle(0);
    kit.connectSinaWeibo("3201194191", "sinasecret", "http://www.example.com/callback");
    kit.connectTencentWeibo("801307650", "tencentsecret", "http://www.example.com/tencent", "TencentWeiboClient");
    kit.connectQZone("100371282", "qzonekey", "QQClientInterface", "QQClientAuthorization");
    kit.connectWeChat("wx4868b35061f87885", "WeChatClient");
    kit.connectSms();
    kit.connectCopy();
    kit.setSsoEnabled(false);
}

}

TEST(ShareKitTests, RecordsTheConfigurationOfEachService)
{
    auto& kit = ShareKit::shared();
    configure(kit);
    EXPECT_EQ(kit.appKey(), "kit1");
    EXPECT_EQ(kit.interfaceStyle(), 0);
    EXPECT_FALSE(kit.ssoEnabled());
    std::vector<ShareServiceConnection> expected {
        { ShareService::SinaWeibo, "3201194191", "sinasecret", "http://www.example.com/callback", {} },
        { ShareService::TencentWeibo, "801307650", "tencentsecret", "http://www.example.com/tencent", { "TencentWeiboClient" } },
        { ShareService::QZone, "100371282", "qzonekey", "", { "QQClientInterface", "QQClientAuthorization" } },
        { ShareService::WeChat, "wx4868b35061f87885", "", "", { "WeChatClient" } },
        { ShareService::Sms, "", "", "", {} },
        { ShareService::Copy, "", "", "", {} },
    };
    // Connections come back in the order they were made, and each field a service does not take is
    // left empty.
    EXPECT_EQ(kit.connections(), expected);

    // After a service is connected again, looking it up returns the newer key.
    kit.connectSinaWeibo("other", "s", "r");
    EXPECT_EQ(kit.connection(ShareService::SinaWeibo)->appKey, "other");

    // Registering a different app key drops every connection and turns single sign-on back on, as
    // the three checks below expect.
    kit.registerApp("kit2");
    EXPECT_EQ(kit.appKey(), "kit2");
    EXPECT_TRUE(kit.connections().empty());
    EXPECT_TRUE(kit.ssoEnabled());
}

TEST(ShareKitTests, TakesOnlyAddressesOfConnectedServices)
{
    auto& kit = ShareKit::shared();
    configure(kit);
    RecordingReceiver receiver;
    // Schemes are matched without regard to case, as the upper-case WB entry shows. Keys that were
    // not connected, plain web addresses, text that is not a URL and the empty string are all
    // refused.
    const struct {
        const char* url;
        bool taken;
    } cases[] = {
        { "wb3201194191://response?id=1", true },
        { "WB3201194191://response", true },
        { "wb801307650://oauth", true },
        { "tencent100371282://qzapp/mqzone/0", true },
        { "QQ05FB8B52://response", true },
        { "wx4868b35061f87885://oauth?code=1", true },
        { "wb1://response", false },
        { "tencent1://x", false },
        { "QQ00000001://x", false },
        { "http://www.example.com/callback", false },
        { "not a url", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit.handleOpenURL(c.url, "com.example.other", foundation::Value("note"), &receiver), c.taken) << c.url;
    // Of the taken URLs, only the one with the WeChat scheme is passed on to the receiver.
    EXPECT_EQ(receiver.responses, std::vector<std::string> { "wx4868b35061f87885://oauth?code=1" });
    // Every call is recorded in openedUrls, refused ones included, together with the source
    // application and annotation it was given.
    ASSERT_EQ(kit.openedUrls().size(), std::size(cases));
    EXPECT_EQ(kit.openedUrls()[0].sourceApplication, "com.example.other");
    EXPECT_EQ(kit.openedUrls()[0].annotation, foundation::Value("note"));

    // After reset, a URL that matched a connected service before is refused, even with no
    // receiver.
    kit.reset();
    EXPECT_FALSE(kit.handleOpenURL("wb3201194191://response", std::nullopt, {}, nullptr));
}
