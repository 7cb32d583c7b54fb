#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <map>

namespace ui {

class NavigationController;

enum class BarStyle { Default, Black, BlackTranslucent };
// The bar's height class a background picture is for: the standard bar, or the lower one of a phone in landscape.
enum class BarMetrics { Default, LandscapePhone };

// The bar a navigation controller shows above its top controller's view: 44 points high, showing the top
// controller's title. Owned by its navigation controller, which it points back to without owning.
class NavigationBar : public View {
public:
    NavigationBar(CreateKey key, const graphics::Rect& frame);
    static std::shared_ptr<NavigationBar> create(const graphics::Rect& frame = {});

    static constexpr double height = 44;

    BarStyle barStyle() const { return m_barStyle; }
    void setBarStyle(BarStyle style) { m_barStyle = style; }
    const std::optional<graphics::Color>& tintColor() const { return m_tintColor; }
    void setTintColor(std::optional<graphics::Color> color) { m_tintColor = std::move(color); }
    // nullptr: no picture of its own (the style's background).
    graphics::ImagePtr backgroundImageForBarMetrics(BarMetrics metrics) const;
    void setBackgroundImage(graphics::ImagePtr image, BarMetrics metrics);
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool translucent) { m_translucent = translucent; }

    // The top controller's title, or the fixed title given here when there is no navigation controller.
    std::string title() const;
    void setTitle(std::string title) { m_title = std::move(title); }

    void describe(ViewDescription& description) const override;

private:
    friend class NavigationController;
    NavigationController* m_navigationController = nullptr;
    std::string m_title;
    BarStyle m_barStyle = BarStyle::Default;
    std::optional<graphics::Color> m_tintColor;
    std::map<BarMetrics, graphics::ImagePtr> m_backgroundImages;
    bool m_translucent = true;
};

}
