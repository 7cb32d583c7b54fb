#pragma once

#include "platform/foundation/Timer.h"
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>

namespace ui {

// Recognises numberOfTapsRequired taps of numberOfTouchesRequired fingers, each lifted within 10 points of where
// it went down and each tap begun within 0.35 s of the last one ending (run loop clock).
class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    static std::shared_ptr<TapGestureRecognizer> create(Action action = {});

    int numberOfTapsRequired() const { return m_tapsRequired; }
    void setNumberOfTapsRequired(int taps) { m_tapsRequired = std::max(1, taps); }
    int numberOfTouchesRequired() const { return m_touchesRequired; }
    void setNumberOfTouchesRequired(int touches) { m_touchesRequired = std::max(1, touches); }

    static constexpr double maximumTapInterval = 0.35;
    static constexpr double allowableMovement = 10;

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    int m_tapsRequired = 1;
    int m_touchesRequired = 1;
    int m_taps = 0;
    graphics::Point m_start;
    foundation::Timer m_nextTapTimer;
};

}
