#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

#include <string>
#include <vector>

namespace ui {

// One recorded drawing operation; `rect` is in the drawing view's coordinates.
struct DrawOperation {
    enum class Kind { FillRect, StrokeRect, Text, Image };
    Kind kind = Kind::FillRect;
    graphics::Rect rect;
    graphics::Color color;
    // The text drawn, or the picture's source.
    std::string text;
    graphics::Font font;
    double lineWidth = 0;

    friend bool operator==(const DrawOperation&, const DrawOperation&) = default;
};

// A graphics context that records what is drawn instead of rasterising it, with the current fill and stroke
// colours and a save/restore stack, as a drawing context has. Owned by whoever draws; one thread.
class DrawContext {
public:
    void setFillColor(const graphics::Color& color) { m_state.fill = color; }
    const graphics::Color& fillColor() const { return m_state.fill; }
    void setStrokeColor(const graphics::Color& color) { m_state.stroke = color; }
    const graphics::Color& strokeColor() const { return m_state.stroke; }
    void setLineWidth(double width) { m_state.lineWidth = width; }
    void translate(double dx, double dy)
    {
        m_state.offset.x += dx;
        m_state.offset.y += dy;
    }
    void saveState() { m_saved.push_back(m_state); }
    // Unbalanced restores are ignored.
    void restoreState()
    {
        if (m_saved.empty())
            return;
        m_state = m_saved.back();
        m_saved.pop_back();
    }

    // Fills with the current fill colour.
    void fillRect(const graphics::Rect& rect) { record(DrawOperation::Kind::FillRect, rect, m_state.fill); }
    void strokeRect(const graphics::Rect& rect)
    {
        record(DrawOperation::Kind::StrokeRect, rect, m_state.stroke).lineWidth = m_state.lineWidth;
    }
    // Text is drawn in the current fill colour, as the platform's string drawing does.
    void drawText(std::string text, const graphics::Rect& rect, const graphics::Font& font)
    {
        auto& op = record(DrawOperation::Kind::Text, rect, m_state.fill);
        op.text = std::move(text);
        op.font = font;
    }
    void drawImage(std::string source, const graphics::Rect& rect)
    {
        record(DrawOperation::Kind::Image, rect, m_state.fill).text = std::move(source);
    }

    const std::vector<DrawOperation>& operations() const { return m_operations; }
    std::vector<DrawOperation> takeOperations() { return std::move(m_operations); }

private:
    DrawOperation& record(DrawOperation::Kind kind, const graphics::Rect& rect, const graphics::Color& color)
    {
        DrawOperation op;
        op.kind = kind;
        op.rect = rect.offsetBy(m_state.offset.x, m_state.offset.y);
        op.color = color;
        return m_operations.emplace_back(std::move(op));
    }

    struct State {
        graphics::Color fill = graphics::Color::black();
        graphics::Color stroke = graphics::Color::black();
        double lineWidth = 1;
        graphics::Point offset;
    };
    State m_state;
    std::vector<State> m_saved;
    std::vector<DrawOperation> m_operations;
};

}
