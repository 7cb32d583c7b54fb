/*
 * Creates and configures push clients. create refuses empty credentials, then builds the client
 * and makes it the service's running client. setTags replaces tags only when every tag is
 * non-empty. Payloads are read from the service's shared store.
 */
#include "platform/kits/PushClient.h"

#include "platform/kits/PushService.h"

#include <algorithm>

namespace kits {

PushClient::PushClient(CreateKey, std::string appId, std::string appKey, std::string appSecret, std::string appVersion,
    std::weak_ptr<PushClientDelegate> delegate)
    : m_appId(std::move(appId))
    , m_appKey(std::move(appKey))
    , m_appSecret(std::move(appSecret))
    , m_appVersion(std::move(appVersion))
    , m_delegate(std::move(delegate))
{
}

PushClient::~PushClient() = default;

PushClientCreation PushClient::create(std::string appId, std::string appKey, std::string appSecret,
    std::string appVersion, std::weak_ptr<PushClientDelegate> delegate)
{
    // Only these three are checked; an empty app version or an expired delegate is accepted.
    if (appId.empty() || appKey.empty() || appSecret.empty())
        return { nullptr, "the push client needs an application id, key and secret" };
    auto client = std::make_shared<PushClient>(CreateKey {}, std::move(appId), std::move(appKey), std::move(appSecret),
        std::move(appVersion), std::move(delegate));
    // The service holds the client weakly, so it does not keep it alive, and each create replaces
    // the client created before.
    PushService::shared().attach(client);
    return { client, {} };
}

bool PushClient::setTags(const std::vector<std::string>& tags)
{
    // The check runs before the assignment, so a rejected list leaves the earlier tags as they
    // were.
    if (std::any_of(tags.begin(), tags.end(), [](const std::string& tag) { return tag.empty(); }))
        return false;
    m_tags = tags;
    return true;
}

std::optional<foundation::Data> PushClient::retrivePayloadById(const std::string& payloadId) const
{
    // The store is process-wide, so payloads delivered while no client ran can be read too.
    return PushService::shared().payload(payloadId);
}

}
