#pragma once

#include "platform/ui/ViewController.h"

// The favourites list of the current user; for now a plain screen.
class YRKCollectViewController : public ui::ViewController {
public:
    explicit YRKCollectViewController(CreateKey key)
        : ViewController(key)
    {
    }
    static std::shared_ptr<YRKCollectViewController> create() { return make<YRKCollectViewController>(); }
};
