#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace foundation {

struct Notification {
    std::string name;
    Value object;
    const void* sender = nullptr;
    Value userInfo;
};

namespace detail {
struct ObserverRegistry;
}

// A registered observer; move-only. Destroying it or calling remove() unregisters the handler, which is
// then never called again (not even later in a post that is under way).
class Observation {
public:
    Observation() = default;
    Observation(Observation&&) noexcept = default;
    Observation& operator=(Observation&& other) noexcept;
    Observation(const Observation&) = delete;
    Observation& operator=(const Observation&) = delete;
    ~Observation();

    void remove();
    bool isActive() const;

private:
    friend class NotificationCenter;
    Observation(std::weak_ptr<detail::ObserverRegistry> registry, std::uint64_t id);

    std::weak_ptr<detail::ObserverRegistry> m_registry;
    std::uint64_t m_id = 0;
};

// Delivers notifications synchronously, on the posting thread, to the matching observers in registration order.
// Observers added during a post only see later posts. Any thread.
class NotificationCenter {
public:
    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // Calls handler for each notification of `name` (every name when empty) whose sender is `sender`
    // (any sender when null), until the returned observation is gone.
    [[nodiscard]] Observation addObserver(std::string name, const void* sender,
        std::function<void(const Notification&)> handler);

    // Delivers the notification before returning; a handler that throws terminates the process.
    void post(const Notification& notification);
    void post(std::string name, Value object = {}, const void* sender = nullptr, Value userInfo = {});

private:
    std::shared_ptr<detail::ObserverRegistry> m_registry;
};

}
