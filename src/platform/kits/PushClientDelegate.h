#pragma once

#include <string>

namespace kits {

// What a push client tells its owner; every method is optional. Held weakly; always called on the main thread.
class PushClientDelegate {
public:
    virtual ~PushClientDelegate() = default;
    // The push service registered the client under `clientId`.
    virtual void didRegisterClient(const std::string& clientId) { (void)clientId; }
    // A message arrived; its payload bytes are read with PushClient::retrivePayloadById.
    virtual void didReceivePayload(const std::string& payloadId, const std::string& appId) { (void)payloadId, (void)appId; }
    virtual void didSendMessage(const std::string& messageId, int result) { (void)messageId, (void)result; }
    virtual void didOccurError(const std::string& error) { (void)error; }
};

}
