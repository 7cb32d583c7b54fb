#pragma once

#include "platform/ui/ViewController.h"

// The settings menu beside the home screen. For now a plain screen.
class RQLeftViewController : public ui::ViewController {
public:
    using ViewController::ViewController;
    static std::shared_ptr<RQLeftViewController> create() { return make<RQLeftViewController>(); }
};
