#pragma once

#include "navigation/VarexTabBarController.h"

// The one tab container, whatever controller asks (also one outside the container); nullptr before it is made.
inline std::shared_ptr<VarexTabBarController> varexTabBarController(const ui::ViewController&)
{
    return VarexTabBarController::current();
}
