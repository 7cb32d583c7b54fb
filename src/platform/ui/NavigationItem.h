#pragma once

#include "platform/ui/BarButtonItem.h"

#include <memory>

namespace ui {

// What a controller shows in a navigation bar; each controller owns one. Only the back item is kept here: the
// item that stands for this controller while another one is pushed above it (nullptr: one titled after it).
class NavigationItem {
public:
    const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return m_backBarButtonItem; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) { m_backBarButtonItem = std::move(item); }

private:
    std::shared_ptr<BarButtonItem> m_backBarButtonItem;
};

}
