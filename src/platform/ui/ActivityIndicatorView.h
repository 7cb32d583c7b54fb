#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <optional>

namespace ui {

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

// A spinner. Nothing turns: it only knows whether it animates. With hidesWhenStopped (the default) it is hidden
// whenever it is stopped, so the tree dump shows it only while it spins.
class ActivityIndicatorView : public View {
public:
    ActivityIndicatorView(CreateKey key, const graphics::Rect& frame, ActivityIndicatorViewStyle style);
    // Sized for the style (37 points square for WhiteLarge, else 20), at the origin.
    static std::shared_ptr<ActivityIndicatorView> create(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);
    static std::shared_ptr<ActivityIndicatorView> create(const graphics::Rect& frame,
        ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);

    ActivityIndicatorViewStyle activityIndicatorViewStyle() const { return m_style; }
    void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style) { m_style = style; }
    // nullopt: the style's colour.
    const std::optional<graphics::Color>& color() const { return m_color; }
    void setColor(std::optional<graphics::Color> color) { m_color = std::move(color); }

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    graphics::Size sizeThatFits(graphics::Size size) const override;

private:
    ActivityIndicatorViewStyle m_style;
    std::optional<graphics::Color> m_color;
    bool m_animating = false;
    bool m_hidesWhenStopped = true;
};

}
