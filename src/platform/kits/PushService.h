#pragma once

#include "platform/foundation/Value.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kits {

class PushClient;

// The push service as this device sees it: a local store of message payloads by id, fed by the device shell
// and by tests, and the client it talks to (the newest live one). The client's delegate hears of each event on
// a later turn of the main run loop. Process-wide; main thread.
class PushService {
public:
    static PushService& shared();

    // Registers the running client under `clientId`; false when no client runs.
    bool registerClient(std::string clientId);
    // Stores the payload under the id and tells the running client; false when none runs (the payload stays).
    bool deliverMessage(std::string messageId, std::string payload);

    std::optional<foundation::Data> payload(const std::string& messageId) const;
    std::shared_ptr<PushClient> runningClient() const { return m_client.lock(); }

    // For tests: forgets the client and every stored message.
    void reset();

private:
    friend class PushClient;
    PushService() = default;
    void attach(const std::shared_ptr<PushClient>& client) { m_client = client; }

    std::weak_ptr<PushClient> m_client;
    std::map<std::string, foundation::Data> m_payloads;
};

}
