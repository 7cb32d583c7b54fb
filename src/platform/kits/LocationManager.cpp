/*
 * Each start posts one task to the main run loop, and that task passes the device's current fix to
 * the delegate; stop bumps the generation so a task still waiting does nothing.
 */
#include "platform/kits/LocationManager.h"

#include "platform/foundation/RunLoop.h"

namespace kits {

std::shared_ptr<LocationManager> LocationManager::create() { return std::make_shared<LocationManager>(); }

void LocationManager::startUpdatingLocation()
{
    // A second start while updating posts nothing more.
    if (m_updating)
        return;
    m_updating = true;
    unsigned generation = ++m_generation;
    std::weak_ptr<LocationManager> weak = weak_from_this();
    foundation::RunLoop::main().post([weak, generation] {
        auto manager = weak.lock();
        // A stop followed by a new start makes a new generation, so the earlier task cannot
        // deliver a second update.
        if (!manager || !manager->m_updating || manager->m_generation != generation)
            return;
        auto fix = ui::Device::current().location();
        if (!fix)
            return;
        if (auto delegate = manager->m_delegate.lock())
            delegate->didUpdateToLocation(*manager, *fix);
    });
}

void LocationManager::stopUpdatingLocation()
{
    m_updating = false;
    ++m_generation;
}

}
