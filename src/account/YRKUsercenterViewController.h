#pragma once

#include "platform/ui/ViewController.h"

// The user centre of a "UserManage" entry.
class YRKUsercenterViewController : public ui::ViewController {
public:
    using ViewController::ViewController;
    static std::shared_ptr<YRKUsercenterViewController> create() { return make<YRKUsercenterViewController>(); }
};
