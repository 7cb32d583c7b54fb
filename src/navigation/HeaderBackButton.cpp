/*
 * Adds a back title button and its arrow picture to a header as sibling subviews, the button first
 * so the arrow is drawn over its left edge. Only the button is returned, for the caller to wire.
 */
#include "navigation/HeaderBackButton.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using graphics::Color;

std::shared_ptr<ui::Button> HeaderBackButton::add(ui::View& header, double top)
{
    auto button = addButton(header, top);
    addArrow(header, top);
    return button;
}

std::shared_ptr<ui::Button> HeaderBackButton::addButton(ui::View& header, double top)
{
    auto back = ui::Button::create({ 13, top, 60, 35 });
    back->setTitle("返回", ui::ControlState::Normal);
    back->setTitleColor(Color::white(), ui::ControlState::Normal);
    back->titleLabel()->setFont(graphics::Font::named("Helvetica-Bold", 15));
    // A right inset of 8 shifts the title towards the arrow on the left.
    back->setContentEdgeInsets({ 0, 0, 0, 8 });
    header.addSubview(back);
    return back;
}

void HeaderBackButton::addArrow(ui::View& header, double top)
{
    // Only whether top is positive matters: a positive top puts the arrow at 18, and zero or less
    // puts it at -1.5.
    auto arrow = ui::ImageView::create({ 10, top > 0 ? 18.0 : -1.5, 10, 35 });
    arrow->setImage(graphics::Image::named("fh.png"));
    arrow->setBackgroundColor(Color::clear());
    header.addSubview(arrow);
}
