#pragma once

#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace kits {

// The controllers of one kind made so far, held weakly, newest last, so that the device driver can find the one
// on screen: the newest that is presented. Main thread only.
template<typename Controller>
class PresentedRegistry {
public:
    void add(const std::shared_ptr<Controller>& controller)
    {
        dropExpired();
        m_made.push_back(controller);
    }

    std::shared_ptr<Controller> frontMost()
    {
        foundation::RunLoop::assertMainThread();
        dropExpired();
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) {
            auto controller = it->lock();
            if (controller && controller->presentingViewController())
                return controller;
        }
        return nullptr;
    }

private:
    void dropExpired()
    {
        std::erase_if(m_made, [](const auto& weak) { return weak.expired(); });
    }

    std::vector<std::weak_ptr<Controller>> m_made;
};

}
