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
        if (ViewController* top = m_navigationController->topViewController())
            return top->title();
    }
    return m_title;
}

void NavigationBar::describe(ViewDescription& description) const
{
    View::describe(description);
    if (auto text = title(); !text.empty())
        description.title = std::move(text);
}

}
