#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Forward.h"
#include "platform/graphics/Geometry.h"

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ui {

// A value an animation moves through: a number (an angle for "transform.rotation.z"), a point, a size,
// a rectangle, a colour, or a transform ("transform", a rotation about z as AffineTransform::makeRotation).
using AnimationValue = std::variant<std::monostate, double, graphics::Point, graphics::Size, graphics::Rect,
    graphics::Color, graphics::AffineTransform>;

// A recorded property animation of a layer; nothing is drawn, so it only records what was asked.
struct LayerAnimation {
    std::string keyPath;
    AnimationValue fromValue;
    AnimationValue toValue;
    AnimationValue byValue;
    double duration = 0.25;
    // Endless is std::numeric_limits<double>::infinity() or any huge count.
    double repeatCount = 0;
    bool cumulative = false;
    bool autoreverses = false;
    bool removedOnCompletion = true;

    friend bool operator==(const LayerAnimation&, const LayerAnimation&) = default;
};

// The drawing attributes of a view that the platform keeps on its layer. Owned by its view; main thread only.
class Layer {
public:
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width) { m_borderWidth = width; }
    const std::optional<graphics::Color>& borderColor() const { return m_borderColor; }
    void setBorderColor(std::optional<graphics::Color> color) { m_borderColor = std::move(color); }
    // The same flag as the view's clipsToBounds.
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool masks) { m_masksToBounds = masks; }

    const std::optional<graphics::Color>& shadowColor() const { return m_shadowColor; }
    void setShadowColor(std::optional<graphics::Color> color) { m_shadowColor = std::move(color); }
    graphics::Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(graphics::Size offset) { m_shadowOffset = offset; }
    double shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(double opacity) { m_shadowOpacity = opacity; }
    double shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(double radius) { m_shadowRadius = radius; }

    // A picture the layer shows in place of drawing its view.
    const graphics::ImagePtr& contents() const { return m_contents; }
    void setContents(graphics::ImagePtr contents) { m_contents = std::move(contents); }

    // Adds or replaces the animation under `key`.
    void addAnimation(LayerAnimation animation, const std::string& key)
    {
        removeAnimation(key);
        m_animations.emplace_back(key, std::move(animation));
    }
    void removeAnimation(const std::string& key)
    {
        std::erase_if(m_animations, [&](const auto& entry) { return entry.first == key; });
    }
    void removeAllAnimations() { m_animations.clear(); }
    const LayerAnimation* animationForKey(const std::string& key) const
    {
        for (const auto& entry : m_animations) {
            if (entry.first == key)
                return &entry.second;
        }
        return nullptr;
    }
    std::vector<std::string> animationKeys() const
    {
        std::vector<std::string> keys;
        for (const auto& entry : m_animations)
            keys.push_back(entry.first);
        return keys;
    }

private:
    double m_cornerRadius = 0;
    double m_borderWidth = 0;
    std::optional<graphics::Color> m_borderColor;
    bool m_masksToBounds = false;
    std::optional<graphics::Color> m_shadowColor;
    graphics::Size m_shadowOffset { 0, -3 };
    double m_shadowOpacity = 0;
    double m_shadowRadius = 3;
    std::vector<std::pair<std::string, LayerAnimation>> m_animations;
    graphics::ImagePtr m_contents;
};

}
