#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace app {

// The application's settings (strings.xml as read at launch); absent before the launch.
foundation::Value settings();

// The screen behind a weak reference that a closure holds; null once the screen is gone.
template<typename Screen>
std::shared_ptr<Screen> self(const std::weak_ptr<ui::ViewController>& weak)
{
    return std::static_pointer_cast<Screen>(weak.lock());
}

// A weak reference to the screen as its own class, for closures, targets and delegates.
template<typename Screen>
std::weak_ptr<Screen> weakSelf(Screen& screen)
{
    return std::static_pointer_cast<Screen>(screen.shared_from_this());
}

// A value as a screen shows it or a text or address holds it: its "%@" text, but empty for absent or null, which
// "%@" writes "(null)".
std::string shownText(const foundation::Value& value);

}
