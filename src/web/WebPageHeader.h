#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
}

// The header bar of the plain web pages: the backdrop picture, "返回" with its arrow, the logo in the middle and,
// where a page has them, a title label and the share and reload buttons with the activity indicator. The pages
// keep weak references to the parts; the header view owns them. Main thread.
struct WebPageHeader {
    std::shared_ptr<ui::View> view;
    std::shared_ptr<ui::Button> back;
    std::shared_ptr<ui::ImageView> logo;
    std::shared_ptr<ui::Label> title;
    std::shared_ptr<ui::Button> share;
    std::shared_ptr<ui::Button> reload;
    std::shared_ptr<ui::ActivityIndicatorView> indicator;

    // 35 points below iOS 7, 55 from it; the buttons sit at 0 and 20.
    static double height();
    static double buttonTop();

    // The bare bar, `height` high, with the backdrop picture across it.
    static std::shared_ptr<ui::View> bar(const std::string& backdrop, double height);

    // `title` empty: no title label.
    static WebPageHeader create(const std::string& backdrop, std::function<void()> onBack, const std::string& title = {});

    // Share at (258, y), reload at (288, y) and the hidden, spinning indicator at (288, indicatorY).
    void addShareAndReload(double y, double indicatorY, std::function<void()> onShare, std::function<void()> onReload);

    // While a load runs the indicator replaces the reload button.
    static void showLoading(const std::weak_ptr<ui::Button>& reload,
        const std::weak_ptr<ui::ActivityIndicatorView>& indicator, bool loading);
};
