#pragma once

#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>

namespace kits {

// The screens the device answers in place of a person (image pickers, code readers), held weakly, newest last, so
// that the device driver can find the one on screen: the newest of a kind that is presented. Main thread only.
class PresentedRegistry {
public:
    static void add(const std::shared_ptr<ui::ViewController>& controller);

    template<typename Controller>
    static std::shared_ptr<Controller> frontMost()
    {
        return std::static_pointer_cast<Controller>(
            frontMostWhere([](const ui::ViewController& controller) { return dynamic_cast<const Controller*>(&controller) != nullptr; }));
    }

private:
    static std::shared_ptr<ui::ViewController> frontMostWhere(const std::function<bool(const ui::ViewController&)>& isKind);
};

}
