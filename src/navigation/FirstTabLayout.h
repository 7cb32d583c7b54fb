#pragma once

namespace ui {
class View;
}

// Where the screen shown as the first tab puts its header and its content. Below iOS 7 the window's area starts
// under the status bar only after the first appearance, so the first one lifts the header 20 points under it and
// puts the content 20 points higher than later ones; from iOS 7 on the content always starts 55 points down.
class FirstTabLayout {
public:
    static void place(ui::View* header, ui::View* content, bool firstAppearance);
};
