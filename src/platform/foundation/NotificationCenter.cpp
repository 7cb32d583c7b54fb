/*
 * Keeps a mutex-guarded list of observers that is shared between the center and the Observation
 * handles it returns. addObserver appends an entry with a fresh id. post copies the matching
 * entries under the lock and calls them after releasing it, so handlers may add observers, remove
 * them or post. Handles hold the registry weakly, so a handle that outlives its center finds
 * nothing to remove.
 */
#include "platform/foundation/NotificationCenter.h"

#include "platform/foundation/NoDestructor.h"

#include <atomic>
#include <cassert>
#include <mutex>
#include <vector>

namespace foundation {

namespace detail {

struct Observer {
    std::uint64_t id;
    std::string name;
    const void* sender;
    std::function<void(const Notification&)> handler;
    // Cleared on removal; post checks it before each call, so an observer removed during a post is
    // skipped even though the post's snapshot still holds it.
    std::atomic<bool> active { true };
};

struct ObserverRegistry {
    std::mutex mutex;
    // Ids start at 1, so the id 0 of an empty Observation never names an observer.
    std::uint64_t nextId = 1;
    std::vector<std::shared_ptr<Observer>> observers;

    bool contains(std::uint64_t id)
    {
        std::lock_guard lock(mutex);
        for (auto& observer : observers) {
            if (observer->id == id)
                return true;
        }
        return false;
    }

    void remove(std::uint64_t id)
    {
        // The handler may own objects whose destructors post or remove observers: let it die unlocked.
        std::shared_ptr<Observer> removed;
        // Declared after removed, so the lock is released before removed is destroyed; this keeps
        // the handler's teardown outside the lock.
        std::lock_guard lock(mutex);
        for (auto it = observers.begin(); it != observers.end(); ++it) {
            if ((*it)->id == id) {
                removed = std::move(*it);
                removed->active = false;
                observers.erase(it);
                break;
            }
        }
    }
};

}

namespace {

// Being noexcept, a throwing handler ends the process instead of unwinding through post.
void deliver(const std::function<void(const Notification&)>& handler, const Notification& notification) noexcept
{
    handler(notification);
}

}

Observation::Observation(std::weak_ptr<detail::ObserverRegistry> registry, std::uint64_t id)
    : m_registry(std::move(registry))
    , m_id(id)
{
}

Observation& Observation::operator=(Observation&& other) noexcept
{
    if (this != &other) {
        remove();
        m_registry = std::move(other.m_registry);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

Observation::~Observation()
{
    remove();
}

void Observation::remove()
{
    // A center that is already gone leaves nothing to unregister; either way the handle ends
    // empty, so a second remove does nothing.
    if (auto registry = m_registry.lock())
        registry->remove(m_id);
    m_registry.reset();
}

bool Observation::isActive() const
{
    auto registry = m_registry.lock();
    return registry && registry->contains(m_id);
}

NotificationCenter::NotificationCenter()
    : m_registry(std::make_shared<detail::ObserverRegistry>())
{
}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Never destroyed, so observations removed during static destruction still find a live
    // registry.
    static NoDestructor<NotificationCenter> center;
    return center.get();
}

Observation NotificationCenter::addObserver(std::string name, const void* sender,
    std::function<void(const Notification&)> handler)
{
    assert(handler);
    auto observer = std::make_shared<detail::Observer>();
    observer->name = std::move(name);
    observer->sender = sender;
    observer->handler = std::move(handler);
    std::lock_guard lock(m_registry->mutex);
    observer->id = m_registry->nextId++;
    m_registry->observers.push_back(observer);
    return Observation(m_registry, observer->id);
}

void NotificationCenter::post(const Notification& notification)
{
    std::vector<std::shared_ptr<detail::Observer>> matching;
    {
        std::lock_guard lock(m_registry->mutex);
        for (auto& observer : m_registry->observers) {
            // An observer with an empty name matches every notification name, and one with a null
            // sender matches every sender.
            if (!observer->name.empty() && observer->name != notification.name)
                continue;
            if (observer->sender && observer->sender != notification.sender)
                continue;
            // These shared pointers keep each observer alive through its call, even if it is
            // removed meanwhile.
            matching.push_back(observer);
        }
    }
    for (auto& observer : matching) {
        if (observer->active)
            deliver(observer->handler, notification);
    }
}

void NotificationCenter::post(std::string name, Value object, const void* sender, Value userInfo)
{
    post(Notification { std::move(name), std::move(object), sender, std::move(userInfo) });
}

}
