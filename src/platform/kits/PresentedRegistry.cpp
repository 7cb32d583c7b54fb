/*
 * Keeps a process-wide list of weak pointers in the order they were added; every add or lookup
 * first drops entries whose controller is gone. A lookup walks from the newest entry back and
 * returns the first live controller that passes the kind test and is presented.
 */
#include "platform/kits/PresentedRegistry.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoop.h"

#include <vector>

namespace kits {

namespace {

std::vector<std::weak_ptr<ui::ViewController>>& made()
{
    // Never destroyed, so the list stays usable while the process exits.
    static foundation::NoDestructor<std::vector<std::weak_ptr<ui::ViewController>>> controllers;
    return controllers.get();
}

void dropExpired()
{
    std::erase_if(made(), [](const auto& weak) { return weak.expired(); });
}

}

void PresentedRegistry::add(const std::shared_ptr<ui::ViewController>& controller)
{
    foundation::RunLoop::assertMainThread();
    dropExpired();
    made().push_back(controller);
}

std::shared_ptr<ui::ViewController> PresentedRegistry::frontMostWhere(const std::function<bool(const ui::ViewController&)>& isKind)
{
    foundation::RunLoop::assertMainThread();
    dropExpired();
    // Walking in reverse makes the most recently added controller win.
    for (auto it = made().rbegin(); it != made().rend(); ++it) {
        auto controller = it->lock();
        // A presenting controller means this one is on screen now.
        if (controller && isKind(*controller) && controller->presentingViewController())
            return controller;
    }
    return nullptr;
}

}
