/*
 * Keeps the spinner's state as a flag for animating, with the hidden state tied to it while
 * hidesWhenStopped is set. Its size comes from the style alone.
 */
#include "platform/ui/ActivityIndicatorView.h"

namespace ui {

namespace {

graphics::Size sizeForStyle(ActivityIndicatorViewStyle style)
{
    return style == ActivityIndicatorViewStyle::WhiteLarge ? graphics::Size { 37, 37 } : graphics::Size { 20, 20 };
}

}

ActivityIndicatorView::ActivityIndicatorView(CreateKey key, const graphics::Rect& frame, ActivityIndicatorViewStyle style)
    : View(key, frame)
    , m_style(style)
{
    // It starts stopped and hidesWhenStopped defaults to true, so it starts hidden. It never takes
    // touches.
    setUserInteractionEnabled(false);
    setHidden(true);
}

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::create(ActivityIndicatorViewStyle style)
{
    return make<ActivityIndicatorView>(graphics::Rect { {}, sizeForStyle(style) }, style);
}

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::create(const graphics::Rect& frame, ActivityIndicatorViewStyle style)
{
    return make<ActivityIndicatorView>(frame, style);
}

void ActivityIndicatorView::startAnimating()
{
    m_animating = true;
    if (m_hidesWhenStopped)
        setHidden(false);
}

void ActivityIndicatorView::stopAnimating()
{
    m_animating = false;
    if (m_hidesWhenStopped)
        setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    // While stopped, the hidden state follows the flag at once, so turning the flag off shows a
    // stopped spinner. While animating it stays visible.
    if (!m_animating)
        setHidden(hides);
}

graphics::Size ActivityIndicatorView::sizeThatFits(graphics::Size) const { return sizeForStyle(m_style); }

}
