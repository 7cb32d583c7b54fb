#pragma once

#include "platform/ui/View.h"

namespace kits {

// The front-most view of type T under `root` (or root itself) that shows on screen: visible with its
// superviews, and meeting root's bounds. Later subviews lie in front of earlier ones and of their superview.
template<typename T>
T* frontMostVisible(ui::View& root)
{
    T* found = nullptr;
    auto screen = root.bounds();
    auto visit = [&](auto& self, ui::View& view) -> void {
        if (view.isHidden() || view.alpha() < 0.01)
            return;
        if (auto* match = dynamic_cast<T*>(&view); match && view.convertRectToView(view.bounds(), &root).intersects(screen))
            found = match;
        for (const auto& subview : view.subviews())
            self(self, *subview);
    };
    visit(visit, root);
    return found;
}

}
