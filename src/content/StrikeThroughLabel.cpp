#include "content/StrikeThroughLabel.h"

#include "platform/graphics/TextMetrics.h"

StrikeThroughLabel::StrikeThroughLabel(CreateKey key, const graphics::Rect& frame)
    : Label(key, frame)
{
}

std::shared_ptr<StrikeThroughLabel> StrikeThroughLabel::create(const graphics::Rect& frame)
{
    return make<StrikeThroughLabel>(frame);
}

void StrikeThroughLabel::setStrikeThroughEnabled(bool enabled)
{
    _strikeThroughEnabled = enabled;
    std::string text = this->text();
    setText("");
    setText(std::move(text));
}

void StrikeThroughLabel::drawTextInRect(const graphics::Rect& rect, ui::DrawContext& context) const
{
    Label::drawTextInRect(rect, context);
    if (!_strikeThroughEnabled)
        return;
    double textWidth = text().empty() ? 0 : graphics::TextMetrics::sizeWithFont(text(), font()).width;
    // A line of no width draws nothing; leave it out of the drawing altogether.
    if (textWidth <= 0)
        return;
    double x = 0;
    if (textAlignment() == ui::TextAlignment::Right)
        x = rect.width() - textWidth;
    else if (textAlignment() == ui::TextAlignment::Center)
        x = rect.width() / 2 - textWidth / 2;
    // The fill colour is the one the text was drawn in.
    context.fillRect({ x, rect.height() / 2, textWidth, 1 });
}
