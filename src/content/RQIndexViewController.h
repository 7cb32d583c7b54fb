#pragma once

#include "platform/ui/ViewController.h"

// The home screen of a "firstpage" entry.
class RQIndexViewController : public ui::ViewController {
public:
    using ViewController::ViewController;
    static std::shared_ptr<RQIndexViewController> create() { return make<RQIndexViewController>(); }
};
