#pragma once

#include <memory>

namespace ui {
class Button;
class View;
}

// The back control of the application's header bars: "返回" in white bold 15 points at (13, top) and the arrow
// picture "fh.png" left of it. `top` is 20 from iOS 7 on (under the status bar), 0 below.
class HeaderBackButton {
public:
    // Adds the button and its arrow to `header`; the caller gives the button its action.
    static std::shared_ptr<ui::Button> add(ui::View& header, double top);
    static std::shared_ptr<ui::Button> addButton(ui::View& header, double top);
    // The arrow alone, for a header that shows it without the button.
    static void addArrow(ui::View& header, double top);
};
