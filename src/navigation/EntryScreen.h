#pragma once

#include <memory>
#include <string>
#include <variant>

namespace ui {
class NavigationController;
}

// One element of `ctrlArr`: the navigation controller over an entry's screen, or for a telephone entry the text
// "tel://" followed by its number.
using EntryScreen = std::variant<std::shared_ptr<ui::NavigationController>, std::string>;

inline std::shared_ptr<ui::NavigationController> navigationControllerOf(const EntryScreen& screen)
{
    auto* controller = std::get_if<std::shared_ptr<ui::NavigationController>>(&screen);
    return controller ? *controller : nullptr;
}
