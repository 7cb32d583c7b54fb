#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace ui {
class Button;
class ImageView;
}

// The grey cover over a web page while it loads: a spinning picture, and a reload button that the load watchdog
// brings in when a load hangs. The page that owns it places it and moves its parts. Main thread.
class WebLoadingCover : public ui::View {
public:
    struct Layout {
        graphics::Rect frame;
        // The spinner's y, and the reload button's y once shown.
        double spinnerY = 160;
        double reloadY = 140;
        // Where `moveOutOfSight` puts the cover.
        graphics::Rect outOfSight;
    };

    WebLoadingCover(CreateKey key, const Layout& layout);
    static std::shared_ptr<WebLoadingCover> create(const Layout& layout, std::function<void()> onReload);

    const std::shared_ptr<ui::ImageView>& currentImageView() const { return m_currentImageView; }
    const std::shared_ptr<ui::Button>& reloadBtn() const { return m_reloadBtn; }

    // A hung load: the reload button in, the spinner away.
    void showReloadButton();
    // A new try: the button away, the spinner back.
    void showSpinner();
    void moveOutOfSight();
    bool isInSight() const;

private:
    void build(std::function<void()> onReload);

    Layout m_layout;
    std::shared_ptr<ui::ImageView> m_currentImageView;
    std::shared_ptr<ui::Button> m_reloadBtn;
};
