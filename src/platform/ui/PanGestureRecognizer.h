#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// A drag: begins once the touches moved 10 points from where they went down, then reports every move as Changed
// and the lift as Ended; a lift before that fails it.
class PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    static std::shared_ptr<PanGestureRecognizer> create(Action action = {});

    // Movement since the gesture's start (or the last setTranslation), in `view`'s coordinate system.
    graphics::Point translationInView(const View* view) const;
    void setTranslation(graphics::Point translation, const View* view);
    // Points per second, from the last two moves on the run loop clock.
    graphics::Point velocityInView(const View* view) const;

    int minimumNumberOfTouches() const { return m_minimumTouches; }
    void setMinimumNumberOfTouches(int touches) { m_minimumTouches = touches; }
    int maximumNumberOfTouches() const { return m_maximumTouches; }
    void setMaximumNumberOfTouches(int touches) { m_maximumTouches = touches; }

    static constexpr double minimumMovement = 10;

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    graphics::Point deltaInView(graphics::Point from, graphics::Point to, const View* view) const;

    int m_minimumTouches = 1;
    int m_maximumTouches = 1 << 30;
    // Window coordinates.
    graphics::Point m_origin;
    graphics::Point m_previous;
    double m_previousTime = 0;
    graphics::Point m_velocity;
};

}
