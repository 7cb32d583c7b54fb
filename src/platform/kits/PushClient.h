#pragma once

#include "platform/foundation/Value.h"
#include "platform/kits/PushClientDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kits {

class PushClient;

// A push client, or why none was made.
struct PushClientCreation {
    std::shared_ptr<PushClient> client;
    std::string errorDescription;
};

// The push service's client. Its transport is the local message store of PushService, which the device shell
// feeds; the newest live client is the one the service talks to. Destroying the client ends it. Main thread.
class PushClient : public std::enable_shared_from_this<PushClient> {
    struct CreateKey {
        explicit CreateKey() = default;
    };

public:
    PushClient(CreateKey, std::string appId, std::string appKey, std::string appSecret, std::string appVersion,
        std::weak_ptr<PushClientDelegate> delegate);
    ~PushClient();
    PushClient(const PushClient&) = delete;
    PushClient& operator=(const PushClient&) = delete;

    // Refused, with a description, when the id, the key or the secret is empty.
    static PushClientCreation create(std::string appId, std::string appKey, std::string appSecret,
        std::string appVersion, std::weak_ptr<PushClientDelegate> delegate);

    // The device token as text; empty after a failed registration.
    void registerDeviceToken(std::string token) { m_deviceToken = std::move(token); }
    // Replaces the client's tags; false (nothing kept) when a tag is empty.
    bool setTags(const std::vector<std::string>& tags);
    // The payload bytes of a delivered message; nothing for an unknown id.
    std::optional<foundation::Data> retrivePayloadById(const std::string& payloadId) const;

    const std::string& appId() const { return m_appId; }
    const std::string& appKey() const { return m_appKey; }
    const std::string& appSecret() const { return m_appSecret; }
    const std::string& appVersion() const { return m_appVersion; }
    const std::string& deviceToken() const { return m_deviceToken; }
    const std::vector<std::string>& tags() const { return m_tags; }
    std::shared_ptr<PushClientDelegate> delegate() const { return m_delegate.lock(); }

private:
    std::string m_appId;
    std::string m_appKey;
    std::string m_appSecret;
    std::string m_appVersion;
    std::weak_ptr<PushClientDelegate> m_delegate;
    std::string m_deviceToken;
    std::vector<std::string> m_tags;
};

}
