/*
 * The navigation bar takes its title from its navigation controller's top controller when it has
 * one, and otherwise from its own fixed title. Background pictures are kept per bar metrics, with
 * absent entries meaning none of its own.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewDescription.h"

namespace ui {

NavigationBar::NavigationBar(CreateKey key, const graphics::Rect& frame)
    : View(key, frame)
{
}

std::shared_ptr<NavigationBar> NavigationBar::create(const graphics::Rect& frame) { return make<NavigationBar>(frame); }

std::string NavigationBar::title() const
{
    if (m_navigationController) {
        // A controller with no top controller falls back to the fixed title.
        if (ViewController* top = m_navigationController->topViewController())
            return top->title();
    }
    return m_title;
}

graphics::ImagePtr NavigationBar::backgroundImageForBarMetrics(BarMetrics metrics) const
{
    auto found = m_backgroundImages.find(metrics);
    return found == m_backgroundImages.end() ? nullptr : found->second;
}

void NavigationBar::setBackgroundImage(graphics::ImagePtr image, BarMetrics metrics)
{
    // Passing nullptr removes the entry, so the getter returns nullptr again for that metrics.
    if (image)
        m_backgroundImages[metrics] = std::move(image);
    else
        m_backgroundImages.erase(metrics);
}

void NavigationBar::describe(ViewDescription& description) const
{
    View::describe(description);
    // An empty title is left out of the description.
    if (auto text = title(); !text.empty())
        description.title = std::move(text);
}

}
