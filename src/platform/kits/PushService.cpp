/*
 * Holds the process-wide push state: a weak reference to the running client and a map from message
 * id to payload bytes. registerClient and deliverMessage each hand the event to tellLater.
 * tellLater posts the delegate call to the main run loop, so delegates never hear of an event
 * during the call that reported it.
 */
#include "platform/kits/PushService.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/PushClient.h"

namespace kits {

namespace {

// Calls the delegate of the client on a later turn, unless the client has ended by then.
void tellLater(const std::shared_ptr<PushClient>& client, std::function<void(PushClientDelegate&, const PushClient&)> call)
{
    // A weak capture means a queued call does not keep the client alive; if the client has ended
    // before the turn runs, the event is dropped.
    std::weak_ptr<PushClient> weakClient = client;
    foundation::RunLoop::main().post([weakClient, call = std::move(call)] {
        auto client = weakClient.lock();
        if (!client)
            return;
        // The delegate is looked up when the call runs, so a delegate gone by then also drops the
        // event.
        if (auto delegate = client->delegate())
            call(*delegate, *client);
    });
}

}

PushService& PushService::shared()
{
    static foundation::NoDestructor<PushService> service { PushService() };
    return service.get();
}

bool PushService::registerClient(std::string clientId)
{
    auto client = runningClient();
    if (!client)
        return false;
    // clientId is moved into the posted call, which outlives this frame.
    tellLater(client, [clientId = std::move(clientId)](PushClientDelegate& delegate, const PushClient&) {
        delegate.didRegisterClient(clientId);
    });
    return true;
}

bool PushService::deliverMessage(std::string messageId, std::string payload)
{
    // The payload is stored before the client check, so it stays readable even when false is
    // returned; a repeated id overwrites the earlier payload.
    m_payloads[messageId] = foundation::Data(payload.begin(), payload.end());
    auto client = runningClient();
    if (!client)
        return false;
    tellLater(client, [messageId = std::move(messageId)](PushClientDelegate& delegate, const PushClient& client) {
        // The app id is read from the client when the posted call runs.
        delegate.didReceivePayload(messageId, client.appId());
    });
    return true;
}

std::optional<foundation::Data> PushService::payload(const std::string& messageId) const
{
    const auto found = m_payloads.find(messageId);
    if (found == m_payloads.end())
        return std::nullopt;
    return found->second;
}

void PushService::reset()
{
    // Forgetting the client does not end it; calls already posted still reach its delegate while
    // it lives.
    m_client.reset();
    m_payloads.clear();
}

}
