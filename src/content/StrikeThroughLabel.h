#pragma once

#include "platform/ui/Label.h"

// A label that can draw a one-point line through its text, as a crossed-out full price shows.
class StrikeThroughLabel : public ui::Label {
public:
    StrikeThroughLabel(CreateKey key, const graphics::Rect& frame);
    static std::shared_ptr<StrikeThroughLabel> create(const graphics::Rect& frame = {});

    bool strikeThroughEnabled() const { return _strikeThroughEnabled; }
    // Stores the flag and sets the text again, so that the label redraws.
    void setStrikeThroughEnabled(bool enabled);

    void drawTextInRect(const graphics::Rect& rect, ui::DrawContext& context) const override;

private:
    bool _strikeThroughEnabled = false;
};
