/*
 * Fills one emoji page with a grid of image buttons and reports a tapped button's tag to the
 * delegate. The delegate is held weakly, so a tap after it is gone does nothing.
 */
#include "exchange/FacialView.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"

#include <cstdio>

FacialView::FacialView(CreateKey key, const graphics::Rect& frame)
    : View(key, frame)
{
}

std::shared_ptr<FacialView> FacialView::create(const graphics::Rect& frame) { return make<FacialView>(frame); }

void FacialView::loadFacialView(int page, graphics::Size size)
{
    // Buttons capture the view weakly, since the view keeps them as subviews and a strong capture
    // would form a cycle.
    std::weak_ptr<FacialView> weak = std::static_pointer_cast<FacialView>(shared_from_this());
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // Page 1, row 2, column 3 gives 28 + 14 + 3 = 45, shown as smiles_045.png.
            int tag = rows * columns * page + columns * row + column;
            auto button = ui::Button::create({ size.width * column, size.height * row, size.width, size.height });
            button->setBackgroundColor(graphics::Color::clear());
            char name[24];
            std::snprintf(name, sizeof name, "smiles_%03d.png", tag);
            button->setImage(graphics::Image::named(name), ui::ControlState::Normal);
            button->setTag(tag);
            button->addTarget([weak](ui::Control& sender) {
                if (auto view = weak.lock())
                    view->selected(sender);
            }, ui::ControlEvent::TouchUpInside);
            addSubview(button);
        }
    }
}

void FacialView::selected(ui::Control& button)
{
    if (auto delegate = m_delegate.lock())
        delegate->selectedFacialView(button.tag());
}
