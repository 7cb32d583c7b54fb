#pragma once

namespace ui {

class NavigationController;
class ViewController;

// Told around every change of the top controller; held weakly.
class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(NavigationController&, ViewController&, bool) { }
    virtual void didShowViewController(NavigationController&, ViewController&, bool) { }
};

}
